// zt7ctl's figures: cli_start_ms, the time from starting "zt7ctl --version" to its exit, the
// median of 21 runs (the first run, which loads the libraries from disk, not counted).
// The program is build/zt7ctl beside the benchmark's folder, or $ZT7_CTL.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

void bench_cli_start(bool *ran)
{
    QString program = qEnvironmentVariable("ZT7_CTL");
    if (program.isEmpty())
        program = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../zt7ctl"));
    std::vector<double> ms;
    for (int run = 0; run < 22; ++run) {
        QProcess p;
        QElapsedTimer clock;
        clock.start();
        p.start(program, {QStringLiteral("--version")});
        if (!p.waitForFinished(10000) || p.exitCode() != 0) {
            std::fprintf(stderr, "cli_start_ms: %s did not run: %s\n", qPrintable(program),
                         qPrintable(p.errorString()));
            *ran = false;
            return;
        }
        if (run > 0)
            ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("cli_start_ms=%.3f\n", ms[ms.size() / 2]);
    std::fflush(stdout);
    *ran = true;
}
