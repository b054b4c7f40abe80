// zt7bench: prints the program's speed and cost figures as name=value lines.
// With names on the command line only those figures run (e.g. zt7bench exchange_ratio).

#include "fixtures/recording_link_view.h"
#include "fixtures/sim_fixture.h"
#include "link/clock.h"
#include "link/modulo1.h"
#include "link/qt_serial_port_service.h"

#include <QApplication>
#include <QStringList>
#include <QTextStream>

#include <chrono>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

using namespace zt7;
using namespace zt7::test;

namespace {

void print(const char *name, double value)
{
    std::printf("%s=%.3f\n", name, value);
    std::fflush(stdout);
}

void fail(const char *name, const QString &why)
{
    std::fprintf(stderr, "%s: %s\n", name, qPrintable(why));
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage); // every thread of the process, the simulator's included
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double wallSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The transport on the real serial-port service, pointed at the simulator on port 1.
struct Line
{
    Line()
    {
        port.setSettings(QStringLiteral("38400,n,8,2"));
        port.setPortNumber(1);
        link.port_connected = true;
    }
    SimFixture sim;
    SteadyClock clock;
    QtSerialPortService port;
    RecordingLinkView view;
    Modulo1 link{port, clock, view};
};

// Mean time of one "FREQ 11778" exchange with the instrument sending at 38400 baud 8N2, against
// its lower bound: every character sent followed by one pause tick, and every character received
// (echo, CR, "OK", CR) taking 11 bits of wire time.
void exchange_ratio()
{
    Line line;
    SimOptions options;
    options.wire = true;
    if (!line.sim.start(options)) {
        fail("exchange_ratio", line.sim.errorText());
        return;
    }
    const QString command = QStringLiteral("FREQ 11778");
    line.link.cmd_text = command;
    for (int i = 0; i < 5; ++i) // first opens of the device cost more than the rest
        line.link.send_command();

    constexpr int runs = 200;
    const double start = wallSeconds();
    for (int i = 0; i < runs; ++i) {
        line.link.send_command();
        if (!line.link.last_exchange_done() || line.link.reply_text != QLatin1String("OK")) {
            fail("exchange_ratio",
                 QStringLiteral("exchange %1 failed: \"%2\"").arg(i).arg(line.link.reply_text));
            return;
        }
    }
    const double meanMs = (wallSeconds() - start) * 1000.0 / runs;

    const int sent = int(command.size()) + 1;
    const int received = int(command.size()) + 1 + 2 + 1;
    const double boundMs = sent * line.link.characterPauseMs() + received * 11.0 / 38400.0 * 1000.0;
    print("exchange_ms", meanMs);
    print("exchange_bound_ms", boundMs);
    print("exchange_ratio", meanMs / boundMs);
}

// CPU time of the whole process while send_command waits out a full 15-s reply time-out (the
// instrument echoes and never closes its answer), as a percentage of the wall time.
void wait_cpu_pct()
{
    Line line;
    SimOptions options;
    options.noOk = true;
    if (!line.sim.start(options)) {
        fail("wait_cpu_pct", line.sim.errorText());
        return;
    }
    line.link.cmd_text = QStringLiteral("ATTEN?");
    const double cpu0 = processCpuSeconds();
    const double wall0 = wallSeconds();
    line.link.send_command();
    const double wall = wallSeconds() - wall0;
    const double cpu = processCpuSeconds() - cpu0;
    if (line.link.port_connected || wall < 15.0) {
        fail("wait_cpu_pct", QStringLiteral("the exchange did not wait out its time-out (%1 s)").arg(wall));
        return;
    }
    print("wait_s", wall);
    print("wait_cpu_pct", cpu / wall * 100.0);
}

// CPU and peak memory of one exchange against a misbehaving instrument on the device named by
// $ZT7_HOSTILE_DEVICE (a pseudo-terminal served by a script that trickles or floods), with the
// command in $ZT7_HOSTILE_COMMAND (default DATAOUT). Skipped when no device is named.
void hostile_line()
{
    const QByteArray device = qgetenv("ZT7_HOSTILE_DEVICE");
    if (device.isEmpty())
        return;
    qputenv("ZT7_COM1", device);
    SteadyClock clock;
    QtSerialPortService port;
    RecordingLinkView view;
    Modulo1 link{port, clock, view};
    port.setSettings(QStringLiteral("38400,n,8,2"));
    port.setPortNumber(1);
    link.port_connected = true;
    const QByteArray command = qgetenv("ZT7_HOSTILE_COMMAND");
    link.cmd_text = command.isEmpty() ? QStringLiteral("DATAOUT") : QString::fromLatin1(command);
    const double cpu0 = processCpuSeconds();
    const double wall0 = wallSeconds();
    const ExchangeOutcome outcome = link.send_command();
    const double wall = wallSeconds() - wall0;
    const double cpu = processCpuSeconds() - cpu0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("hostile_outcome=%s\n", outcome_name(outcome));
    print("hostile_s", wall);
    print("hostile_cpu_pct", cpu / wall * 100.0);
    print("hostile_peak_rss_mb", double(usage.ru_maxrss) / 1024.0);
    const double idle0 = processCpuSeconds();
    clock.sleepMs(2000);
    print("hostile_idle_cpu_pct_after", (processCpuSeconds() - idle0) / 2.0 * 100.0);
}

} // namespace

// bench_page.cpp: loading a 32,767-row log onto the measurement page.
void bench_page_load(QTextStream &out);

// bench_transfer.cpp: a 100-program plan written into the instrument.
void transfer_ratio();

void page_load_ms()
{
    QTextStream out(stdout);
    bench_page_load(out);
    out.flush();
}

// bench_download.cpp: showing a 10 MB listing; a 50 KB logger download against its wire time.
void bench_listing_show(QTextStream &out);
void bench_download_ratio(QTextStream &out);

void download_figures(const QStringList &wanted)
{
    QTextStream out(stdout);
    if (wanted.isEmpty() || wanted.contains(QLatin1String("listing_show_ms")))
        bench_listing_show(out);
    if (wanted.isEmpty() || wanted.contains(QLatin1String("download_ratio")))
        bench_download_ratio(out);
    out.flush();
}

// bench_trend.cpp: the trend window's cost per pass and per redraw, and the report of a full page.
void bench_trend(QTextStream &out);
void bench_report(QTextStream &out);

void trend_append_us()
{
    QTextStream out(stdout);
    bench_trend(out);
    out.flush();
}

void report_ms()
{
    QTextStream out(stdout);
    bench_report(out);
    out.flush();
}

int main(int argc, char **argv)
{
    // Figures that build windows need a QApplication; none is ever shown, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::pair<const char *, std::function<void()>> figures[] = {
        {"exchange_ratio", exchange_ratio}, {"wait_cpu_pct", wait_cpu_pct},
        {"page_load_ms", page_load_ms},     {"hostile_line", hostile_line},
        {"transfer_ratio", transfer_ratio}, {"trend_append_us", trend_append_us},
        {"report_ms", report_ms},
    };
    const QStringList wanted = app.arguments().mid(1);
    for (const auto &[name, run] : figures) {
        if (wanted.isEmpty() || wanted.contains(QLatin1String(name)))
            run();
    }
    download_figures(wanted);
    return 0;
}
