// zt7bench: prints the program's speed and cost figures as name=value lines.
// With names on the command line only those figures run (e.g. zt7bench exchange_ratio).

#include "bench_display.h"
#include "fixtures/recording_link_view.h"
#include "fixtures/sim_fixture.h"
#include "instrument/command_rules.h"
#include "lines/qt_serial_port_service.h"
#include "link/clock.h"
#include "link/modulo1.h"

#include <QApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <functional>

// bench_link.cpp: the exchange and the wait through the Real Time window on screen, and a
// misbehaving instrument met by a download.
void exchange_ratio();
void wait_cpu_pct();
void hostile_line();

// bench_startup.cpp: the program's start against a bare Qt Widgets window.
void startup_ratio();

// Where the windows are shown (bench_display.h); the figures read the display server's CPU.
BenchDisplay *benchDisplay = nullptr;

// bench_page.cpp: a 32,767-row log opened onto the measurement page: its time and memory.
void page_figures();

// bench_transfer.cpp: a 100-program plan written into the instrument.
void transfer_ratio();

// bench_db.cpp: moving through a 100-program plan in the Plan Setup window, on the file and on
// a server.
void db_browse_ms();

// bench_download.cpp: showing a 10 MB and a 50 MB listing; bench_download_line.cpp: a 50 KB
// logger download against its floor.
void bench_listing_show(QTextStream &out);
void bench_download_ratio(QTextStream &out);

void download_figures(const QStringList &wanted)
{
    QTextStream out(stdout);
    if (wanted.isEmpty() || wanted.contains(QLatin1String("listing_show_ms")) ||
        wanted.contains(QLatin1String("listing_show_50mb_ms")))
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

// bench_pass.cpp: one digital measurement pass of the Real Time window, scripted and simulated.
void bench_pass(QTextStream &out);

void pass_ms()
{
    QTextStream out(stdout);
    bench_pass(out);
    out.flush();
}

void report_ms()
{
    QTextStream out(stdout);
    bench_report(out);
    out.flush();
}

// bench_cli.cpp: zt7ctl from start to exit, and its measurement run against the engine's.
void bench_cli_start(bool *ran);
void cli_measure_ratio();

void cli_start_ms()
{
    bool ran = false;
    bench_cli_start(&ran);
}

int main(int argc, char **argv)
{
    // The windows are shown as the operator sees them: on $DISPLAY, or on a private virtual
    // display started for the run; QT_QPA_PLATFORM, when set, chooses instead.
    BenchDisplay display;
    display.choose();
    benchDisplay = &display;
    QApplication app(argc, argv);
    std::printf("platform=%s\n", qPrintable(display.description()));
    std::fflush(stdout);
    const std::pair<const char *, std::function<void()>> figures[] = {
        {"exchange_ratio", exchange_ratio}, {"wait_cpu_pct", wait_cpu_pct},
        {"page_load_ms", page_figures},     {"hostile_line", hostile_line},
        {"transfer_ratio", transfer_ratio}, {"trend_append_us", trend_append_us},
        {"report_ms", report_ms},           {"startup_ratio", startup_ratio},
        {"pass_scripted_port_ms", pass_ms}, {"db_browse_ms", db_browse_ms},
        {"cli_start_ms", cli_start_ms},     {"cli_measure_ratio", cli_measure_ratio},
    };
    const QStringList wanted = app.arguments().mid(1);
    for (const auto &[name, run] : figures) {
        if (wanted.isEmpty() || wanted.contains(QLatin1String(name)))
            run();
    }
    download_figures(wanted);
    return 0;
}
