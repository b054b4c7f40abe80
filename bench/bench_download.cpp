// The Download window's figures: showing a 10 MB listing, and a whole logger download at the
// line's own pace against its wire-time bound.

#include "fixtures/capturing_printer.h"
#include "fixtures/queued_dialogs.h"
#include "fixtures/recording_link_view.h"
#include "fixtures/sim_fixture.h"
#include "link/clock.h"
#include "link/modulo1.h"
#include "link/qt_serial_port_service.h"
#include "logger/download.h"
#include "shell/app_context.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

using namespace zt7;
using namespace zt7::test;

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct DownloadBench
{
    DownloadBench() : link(port, clock, view), app(link, clock, dialogs, printer)
    {
        port.setSettings(QStringLiteral("38400,n,8,2"));
        port.setPortNumber(1);
        app.app_path = dir.path() + QLatin1Char('/');
        app.language = 0;
        app.messages.load_messages();
    }
    SimFixture sim;
    SteadyClock clock;
    RecordingLinkView view;
    QtSerialPortService port;
    Modulo1 link;
    QueuedDialogs dialogs;
    CapturingPrinter printer;
    QTemporaryDir dir;
    AppContext app;
};

} // namespace

// listing_show_ms: a 10 MB reply written to the temporary file, read back and shown, in one pass.
void bench_listing_show(QTextStream &out)
{
    DownloadBench b;
    download w(b.app);
    w.Form_Load();
    w.temp_file_name = QStringLiteral("DWL.TMP");
    QString reply;
    const QString line = QStringLiteral("00001 012 01/01/25 08:00:00 11778    10600 67.4   dBuV 12.3\r");
    reply.reserve(10 * 1024 * 1024 + line.size());
    while (reply.size() < 10 * 1024 * 1024)
        reply += line;
    reply += QStringLiteral("OK");
    b.link.reply_text = reply;
    QElapsedTimer t;
    t.start();
    w.visualizza();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!b.dialogs.questions().isEmpty() || w.listing().size() != reply.size() + reply.count(QChar(13)) + 2) {
        out << "listing_show_ms: the listing was not shown whole\n";
        return;
    }
    out << "listing_show_mb=" << QString::number(double(reply.size()) / 1048576.0, 'f', 3) << '\n';
    out << "listing_show_ms=" << QString::number(ms, 'f', 3) << '\n';
}

// download_ratio: "DATAOUT" of a 50 KB listing from the instrument sending at 38400 baud 8N2,
// against its lower bound (each character sent followed by one pause tick, each character
// received taking 11 bits of wire time), with the CPU it cost.
void bench_download_ratio(QTextStream &out)
{
    DownloadBench b;
    SimOptions options;
    options.wire = true;
    options.loggerEntries = 850; // some 51 KB of listing
    if (!b.sim.start(options)) {
        out << "download_ratio: " << b.sim.errorText() << '\n';
        return;
    }
    b.link.port_connected = true;
    download w(b.app);
    w.Form_Load();
    w.markLoaded();
    w.Form_Activate(); // "DEVICE 0" opens the device once before the figure
    b.view.clearRecords();
    const double cpu0 = cpuSeconds();
    QElapsedTimer t;
    t.start();
    w.cmddownload_Click();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const double cpu = cpuSeconds() - cpu0;
    if (!b.link.last_exchange_done() || !b.dialogs.questions().isEmpty()) {
        out << "download_ratio: the download failed\n";
        return;
    }
    const QString command = QStringLiteral("DATAOUT");
    const qsizetype received = command.size() + 1 + b.link.reply_text.size() + 1;
    const double boundMs =
        double(command.size() + 1) * b.link.characterPauseMs() + double(received) * 11.0 / 38400.0 * 1000.0;
    out << "download_kb=" << QString::number(double(received) / 1024.0, 'f', 3) << '\n';
    out << "download_ms=" << QString::number(ms, 'f', 3) << '\n';
    out << "download_bound_ms=" << QString::number(boundMs, 'f', 3) << '\n';
    out << "download_ratio=" << QString::number(ms / boundMs, 'f', 3) << '\n';
    out << "download_cpu_pct=" << QString::number(cpu / (ms / 1000.0) * 100.0, 'f', 3) << '\n';
    out << "download_progress_steps=" << b.view.values.size() << '\n';
}
