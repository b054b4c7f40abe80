// The exchange and the wait, as the operator meets them: "FREQ 11778" sent by Enter in the Real
// Time window's frequency box, with the main window's bar and status strip on screen, against
// the simulator as a program of its own; and a misbehaving instrument met by a download.

#include "fixtures/process_memory.h"
#include "kit/controls.h"
#include "line_floor.h"
#include "logger/download.h"
#include "realtime/realtime.h"
#include "screen_program.h"

#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <sys/resource.h>

using namespace zt7;
using namespace bench;

namespace {

// The Real Time window open with the LNB oscillator at 10600 MHz, so that 11778 MHz is in its
// band and Enter sends "FREQ 11778".
realtime *tuned_realtime(ScreenProgram &p)
{
    auto *w = qobject_cast<realtime *>(p.open(QStringLiteral("realtime")));
    if (!w)
        return nullptr;
    w->locopt[1]->click();
    w->ol_freq->setText(QStringLiteral("10600"));
    QTest::keyClick(w->ol_freq, Qt::Key_Return);
    w->fsat->setText(QStringLiteral("11778"));
    ScreenProgram::settle();
    return w;
}

// One press of Enter in the frequency box: the handler's whole time.
double press_enter_ms(realtime &w)
{
    const double t0 = wallSeconds();
    QTest::keyClick(w.fsat, Qt::Key_Return);
    return (wallSeconds() - t0) * 1000.0;
}

} // namespace

// exchange_ratio: the mean time of the exchange an Enter in the frequency box makes, the
// instrument sending at line speed, against its floor (line_floor.h).
void exchange_ratio()
{
    ScreenProgram p;
    const QString why = p.start({QStringLiteral("--wire")});
    if (!why.isEmpty())
        return printFailure("exchange_ratio", why);
    realtime *w = tuned_realtime(p);
    if (!w)
        return printFailure("exchange_ratio", QStringLiteral("the Real Time window did not open"));
    for (int i = 0; i < 5; ++i) // the first opens of the device cost more than the rest
        press_enter_ms(*w);
    ScreenProgram::settle();

    constexpr int runs = 200;
    const qsizetype before = p.received().size();
    double totalMs = 0;
    for (int i = 0; i < runs; ++i) {
        totalMs += press_enter_ms(*w);
        if (!p.link.last_exchange_done())
            return printFailure("exchange_ratio", QStringLiteral("exchange %1 was not answered").arg(i));
        // Between two presses the event loop runs, as it does between the operator's keys.
        QCoreApplication::processEvents();
    }
    const QStringList lines = p.received();
    const QStringList sent = lines.mid(before);
    if (sent.size() != runs || sent.count(QStringLiteral("FREQ 11778")) != runs)
        return printFailure(
            "exchange_ratio",
            QStringLiteral("Enter sent %1 lines, not %2 \"FREQ 11778\"").arg(sent.size()).arg(runs));
    const double meanMs = totalMs / runs;
    const double floorMs = exchangesFloorMs(lines, before) / runs;
    printFigure("exchange_ms", meanMs, QStringLiteral("<=%1").arg(1.05 * floorMs, 0, 'f', 3),
                QString::number(floorMs, 'f', 3));
    printFigure("exchange_ratio", meanMs / floorMs, QStringLiteral("<=1.05"), QStringLiteral("1"));
}

// wait_cpu_pct: the CPU the program uses while an Enter in the frequency box waits out the 15-s
// reply time-out (the instrument echoes and never closes its answer), as a share of one core.
// The instrument answers the port choice and the window's opening first, so it runs inside the
// process, told to stop answering before the figure: its thread then sleeps in poll() (two
// wake-ups a second) and is counted with the program.
void wait_cpu_pct()
{
    ScreenProgram p;
    const QString why = p.startInProcess(SimOptions{});
    if (!why.isEmpty())
        return printFailure("wait_cpu_pct", why);
    realtime *w = tuned_realtime(p);
    if (!w)
        return printFailure("wait_cpu_pct", QStringLiteral("the Real Time window did not open"));
    if (!p.link.port_connected)
        return printFailure("wait_cpu_pct", QStringLiteral("the link went down while the window opened"));
    SimOptions noOk;
    noOk.noOk = true;
    p.sim.setOptions(noOk);
    ScreenProgram::settle();
    const double cpu0 = processCpuSeconds();
    const double wall0 = wallSeconds();
    QTest::keyClick(w->fsat, Qt::Key_Return);
    const double wall = wallSeconds() - wall0;
    const double cpu = processCpuSeconds() - cpu0;
    if (p.link.port_connected || wall < 15.0)
        return printFailure("wait_cpu_pct",
                            QStringLiteral("the exchange did not wait out its time-out (%1 s)").arg(wall));
    printFigure("wait_s", wall);
    printFigure("wait_cpu_pct", cpu / wall * 100.0, QStringLiteral("<=1"), QStringLiteral("0"));
}

// hostile_*: a download from a misbehaving instrument on the device named by
// $ZT7_HOSTILE_DEVICE (bench/hostile_line.py, which answers the port choice and the window's
// commands and then trickles or floods in the answer to $ZT7_HOSTILE_COMMAND, default
// DATAOUT): how the exchange ended, its time until the program said so, its CPU and the peak
// memory (of the process since it started, and of the download above what the program held
// before it). Skipped when no device is named.
void hostile_line()
{
    const QString device = qEnvironmentVariable("ZT7_HOSTILE_DEVICE");
    if (device.isEmpty())
        return;
    ScreenProgram p;
    const QString why = p.start({}, {}, device);
    if (!why.isEmpty())
        return printFailure("hostile_line", why);
    auto *w = qobject_cast<download *>(p.open(QStringLiteral("download")));
    if (!w)
        return printFailure("hostile_line", QStringLiteral("the Download window did not open"));
    const QString command = qEnvironmentVariable("ZT7_HOSTILE_COMMAND", QStringLiteral("DATAOUT"));
    QPushButton *button = command == QLatin1String("DATALASTOUT") ? w->cmddownloadlast : w->cmddownload;
    p.boxes.firstShownAt = 0;
    zt7::test::resetPeakMemory();
    const double before = zt7::test::statusMb("VmRSS:");
    const double cpu0 = processCpuSeconds();
    const double wall0 = wallSeconds();
    button->click();
    const double wall = (p.boxes.firstShownAt > 0 ? p.boxes.firstShownAt : wallSeconds()) - wall0;
    const double cpu = processCpuSeconds() - cpu0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peak = zt7::test::statusMb("VmHWM:");
    printNote("hostile_device", device);
    printNote("hostile_outcome", QString::fromLatin1(outcome_name(p.link.last_outcome())));
    printFigure("hostile_s", wall);
    printFigure("hostile_cpu_pct", cpu / wall * 100.0);
    printFigure("hostile_peak_rss_mb", double(usage.ru_maxrss) / 1024.0);
    // A flood is cut at the most a reply may hold, 64 MB of one byte a character.
    printFigure("hostile_base_mb", before);
    printFigure("hostile_peak_above_base_mb", peak - before, QString(),
                QString::number(double(Modulo1::kMaxReplyCharacters) / 1048576.0, 'f', 0));
    const double idle0 = processCpuSeconds();
    p.clock.sleepMs(2000);
    printFigure("hostile_idle_cpu_pct_after", (processCpuSeconds() - idle0) / 2.0 * 100.0);
}
