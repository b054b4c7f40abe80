// download_ratio: a 50 KB logger listing ("DATAOUT") fetched by the Download button of the
// Download window shown in the main window, the instrument sending at line speed, against the
// floor of the exchange (line_floor.h); with the CPU the program used meanwhile, as a share of
// one core (the simulator runs as a program of its own and is not counted).

#include "bench_display.h"
#include "line_floor.h"
#include "logger/download.h"
#include "screen_program.h"

#include <QPushButton>
#include <QTextStream>

using namespace zt7;
using namespace bench;

// Where the windows are shown; the display server's CPU is printed beside the program's.
extern BenchDisplay *benchDisplay;

void bench_download_ratio(QTextStream &)
{
    constexpr int entries = 850; // some 51 KB of listing
    ScreenProgram p;
    const QString why =
        p.start({QStringLiteral("--wire"), QStringLiteral("--logger-entries"), QString::number(entries)});
    if (!why.isEmpty())
        return printFailure("download_ratio", why);
    auto *w = qobject_cast<download *>(p.open(QStringLiteral("download"))); // "DEVICE 0" on activation
    if (!w)
        return printFailure("download_ratio", QStringLiteral("the Download window did not open"));
    ScreenProgram::settle();

    const qsizetype before = p.received().size();
    const double server0 = benchDisplay ? benchDisplay->serverCpuSeconds() : 0;
    const double cpu0 = processCpuSeconds();
    const double wall0 = wallSeconds();
    w->cmddownload->click();
    const double wall = wallSeconds() - wall0;
    const double cpu = processCpuSeconds() - cpu0;
    const double server = (benchDisplay ? benchDisplay->serverCpuSeconds() : 0) - server0;
    ScreenProgram::settle();

    const QStringList lines = p.received();
    if (!p.link.last_exchange_done() || !p.boxes.unexpected.isEmpty() || lines.size() != before + 1 ||
        lines.last() != QLatin1String("DATAOUT"))
        return printFailure("download_ratio",
                            QStringLiteral("the download failed %1").arg(p.boxes.unexpected.join(u' ')));
    const double floorMs = exchangesFloorMs(lines, before, entries);
    const double ms = wall * 1000.0;
    printFigure("download_kb", double(modelAnswer(lines, entries).size()) / 1024.0);
    printFigure("download_ms", ms, QStringLiteral("<=%1").arg(1.1 * floorMs, 0, 'f', 1),
                QString::number(floorMs, 'f', 1));
    printFigure("download_ratio", ms / floorMs, QStringLiteral("<=1.1"), QStringLiteral("1"));
    printFigure("download_cpu_pct", cpu / wall * 100.0, QStringLiteral("<=10"), QStringLiteral("0"));
    if (benchDisplay && benchDisplay->serverCpuSeconds() > 0)
        printFigure("download_display_server_cpu_pct", server / wall * 100.0);
}
