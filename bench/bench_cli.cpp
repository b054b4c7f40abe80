// zt7ctl's figures:
// cli_start_ms, the time from starting "zt7ctl --version" to its exit, the median of 21 runs
// (the first run, which loads the libraries from disk, not counted);
// cli_measure_ratio, one run of "zt7ctl measure --count 20" (a digital pass: DCPLev, CHBER,
// MER) against the simulator at line speed (zt7sim --wire, a program of its own), from the
// program's start to its exit, its start-up and probe included, divided by the same 20 passes
// through the Real Time window's engine in this process, on the same simulator.
// The program is build/zt7ctl beside the benchmark's folder, or $ZT7_CTL.

#include "engine/measure_engine.h"
#include "fixtures/recording_link_view.h"
#include "fixtures/sim_fixture.h"
#include "instrument/command_rules.h"
#include "lines/linked_lines.h"
#include "link/clock.h"
#include "link/modulo1.h"
#include "link/port_router.h"
#include "screen_program.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

using namespace bench;

namespace {

QString ctl_program()
{
    const QString program = qEnvironmentVariable("ZT7_CTL");
    return program.isEmpty()
               ? QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../zt7ctl"))
               : program;
}

constexpr int kPasses = 20;

} // namespace

void bench_cli_start(bool *ran)
{
    const QString program = ctl_program();
    std::vector<double> ms;
    for (int run = 0; run < 22; ++run) {
        QProcess p;
        QElapsedTimer clock;
        clock.start();
        p.start(program, {QStringLiteral("--version")});
        if (!p.waitForFinished(10000) || p.exitCode() != 0) {
            printFailure("cli_start_ms", QStringLiteral("%1 did not run: %2").arg(program, p.errorString()));
            *ran = false;
            return;
        }
        if (run > 0)
            ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    printFigure("cli_start_ms", ms[ms.size() / 2], QStringLiteral("<20"));
    *ran = true;
}

void cli_measure_ratio()
{
    if (qEnvironmentVariableIsEmpty("ZT7_SIM"))
        qputenv("ZT7_SIM", ZT7_BENCH_SIM);
    zt7::test::SimFixture sim;
    if (!sim.startProgram({QStringLiteral("--wire")}))
        return printFailure("cli_measure_ratio", QStringLiteral("zt7sim: ") + sim.errorText());
    const QString device = sim.devicePath();
    QTemporaryDir dir;

    // The command line, from its start to its exit.
    const qsizetype cliFirst = sim.logLines().size();
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    p.start(ctl_program(), {QStringLiteral("measure"), QStringLiteral("--port"), device,
                            QStringLiteral("--count"), QString::number(kPasses), QStringLiteral("--measure"),
                            QStringLiteral("DCPLev,CHBER,MER"), QStringLiteral("--output"),
                            dir.filePath(QStringLiteral("passes.csv")), QStringLiteral("--quiet")});
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return printFailure("cli_measure_ratio", QStringLiteral("zt7ctl measure ended with %1: %2")
                                                     .arg(p.exitCode())
                                                     .arg(QString::fromLocal8Bit(p.readAllStandardError())));
    const double cliMs = double(clock.nsecsElapsed()) / 1e6;
    QFile rows(dir.filePath(QStringLiteral("passes.csv")));
    if (!rows.open(QIODevice::ReadOnly) || rows.readAll().count("\r\n") != kPasses + 1)
        return printFailure("cli_measure_ratio",
                            QStringLiteral("the output does not hold %1 rows").arg(kPasses));
    const QStringList cliSent = sim.logLines().mid(cliFirst + 2); // after the probe's ATTEN?, VER?

    // The window's engine, in this process: the link up as the port choice leaves it, then the
    // same passes.
    zt7::PortRouter router(zt7::linked_lines(), [&device](int) {
        return zt7::PortTarget{zt7::PortTarget::Source::Environment, device, QString()};
    });
    router.setSettings(QStringLiteral("38400,n,8,2"));
    zt7::SteadyClock steady;
    zt7::test::RecordingLinkView view;
    zt7::Modulo1 link(router, steady, view, zt7::command_needs);
    link.port_connected = true;
    link.cmd_text = QStringLiteral("ATTEN?");
    link.send_command();
    if (!link.last_exchange_done())
        return printFailure("cli_measure_ratio",
                            QStringLiteral("the simulator did not answer in this process"));
    zt7::PassSettings settings;
    settings.digital = true;
    for (const zt7::Quantity q : {zt7::Quantity::ChannelPower, zt7::Quantity::Chber, zt7::Quantity::Mer})
        settings.ticked[size_t(zt7::index_of(q))] = true;
    zt7::MeasureEngine engine(link);
    zt7::PassObserver observer;
    const qsizetype engineFirst = sim.logLines().size();
    clock.restart();
    for (int i = 0; i < kPasses; ++i) {
        const zt7::PassResult result = engine.run_pass(settings, observer);
        if (!result.ran || result.link_lost)
            return printFailure("cli_measure_ratio",
                                QStringLiteral("pass %1 did not run through").arg(i + 1));
    }
    const double engineMs = double(clock.nsecsElapsed()) / 1e6;
    const QStringList engineSent = sim.logLines().mid(engineFirst);
    if (cliSent != engineSent)
        return printFailure(
            "cli_measure_ratio",
            QStringLiteral("the command line sent %1 commands, the engine %2: not the same passes")
                .arg(cliSent.size())
                .arg(engineSent.size()));
    printFigure("cli_measure_ms", cliMs);
    printFigure("cli_measure_engine_ms", engineMs);
    printFigure("cli_measure_ratio", cliMs / engineMs, QStringLiteral("<=1.05"), QStringLiteral("1"));
}
