// startup_ratio: the program's start, from starting its process to the first paint of its main
// window on the display, against a bare Qt Widgets program (bench/bare_window, built with the
// same flags) started and seen the same way, in the same run: the two are started in turn, and
// the ratio is that of their medians.
//
// The paint is seen from outside, as the operator sees it: the X server's damage reports on the
// root window tell when a client draws a large rectangle on the screen. Only an X display can
// report it (the bench's private Xvfb, or $DISPLAY).

#include "bench_display.h"
#include "screen_program.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#ifdef ZT7_BENCH_XCB_DAMAGE
#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#endif

using namespace bench;

extern BenchDisplay *benchDisplay;

namespace {

#ifdef ZT7_BENCH_XCB_DAMAGE

// A window at least this large drawn at once is a main window shown, not a cursor or a tooltip.
constexpr int kMinimumPaintedArea = 300 * 200;

class ScreenWatch
{
public:
    ScreenWatch()
    {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_))
            return;
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(connection_, &xcb_damage_id);
        if (!damage || !damage->present)
            return;
        firstEvent_ = damage->first_event;
        xcb_damage_query_version_reply_t *version =
            xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1), nullptr);
        if (!version)
            return;
        free(version);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const xcb_damage_damage_t id = xcb_generate_id(connection_);
        xcb_damage_create(connection_, id, root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        xcb_flush(connection_);
        ok_ = true;
    }
    ~ScreenWatch() { xcb_disconnect(connection_); }
    bool ok() const { return ok_; }

    // Waits up to timeoutMs for a large paint; its time in wallSeconds(), or 0.
    double waitForPaint(int timeoutMs)
    {
        const double deadline = wallSeconds() + timeoutMs / 1000.0;
        for (;;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
                const bool large = isLargeDamage(event);
                free(event);
                if (large)
                    return wallSeconds();
            }
            const double left = deadline - wallSeconds();
            if (left <= 0 || xcb_connection_has_error(connection_))
                return 0;
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&fd, 1, std::max(1, int(left * 1000.0)));
        }
    }
    // Drops the reports that come while a program's windows go away.
    void drain(int quietMs)
    {
        for (;;) {
            bool any = false;
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
                free(event);
                any = true;
            }
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            if (!any && ::poll(&fd, 1, quietMs) <= 0)
                return;
        }
    }

private:
    bool isLargeDamage(const xcb_generic_event_t *event) const
    {
        if ((event->response_type & 0x7f) != firstEvent_ + XCB_DAMAGE_NOTIFY)
            return false;
        const auto *damage = reinterpret_cast<const xcb_damage_notify_event_t *>(event);
        return int(damage->area.width) * int(damage->area.height) >= kMinimumPaintedArea;
    }

    xcb_connection_t *connection_ = nullptr;
    uint8_t firstEvent_ = 0;
    bool ok_ = false;
};

// Starts program in folder and returns the milliseconds to its first large paint (0: none).
double startToPaintMs(ScreenWatch &watch, const QString &program, const QString &folder,
                      const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    watch.drain(50);
    const double t0 = wallSeconds();
    process.start();
    const double painted = process.waitForStarted(10000) ? watch.waitForPaint(20000) : 0;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    watch.drain(100);
    return painted > 0 ? (painted - t0) * 1000.0 : 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

#endif

} // namespace

void startup_ratio()
{
#ifndef ZT7_BENCH_XCB_DAMAGE
    printFailure("startup_ratio", QStringLiteral("built without xcb-damage (libxcb-damage0-dev)"));
#else
    if (!benchDisplay || !benchDisplay->isX())
        return printFailure("startup_ratio", QStringLiteral("needs an X display (Xvfb or $DISPLAY)"));
    ScreenWatch watch;
    if (!watch.ok())
        return printFailure("startup_ratio", QStringLiteral("the X server reports no damage"));
    QTemporaryDir folder; // the work folder, its database made by the first start
    QTemporaryDir home;   // no kept settings of the user's
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const QString program = QStringLiteral(ZT7_BENCH_PROGRAM);
    const QString bare = QStringLiteral(ZT7_BENCH_BARE);

    // A first start of each: the program makes its database, and both are read into the cache.
    if (startToPaintMs(watch, program, folder.path(), environment) == 0 ||
        startToPaintMs(watch, bare, folder.path(), environment) == 0)
        return printFailure("startup_ratio", QStringLiteral("a window was not seen on the display"));
    constexpr int pairs = 7;
    std::vector<double> programMs, bareMs;
    for (int i = 0; i < pairs; ++i) {
        const double b = startToPaintMs(watch, bare, folder.path(), environment);
        const double p = startToPaintMs(watch, program, folder.path(), environment);
        if (b == 0 || p == 0)
            return printFailure("startup_ratio", QStringLiteral("a window was not seen on the display"));
        bareMs.push_back(b);
        programMs.push_back(p);
    }
    const double programMedian = median(programMs);
    const double bareMedian = median(bareMs);
    printFigure("startup_ms", programMedian, QStringLiteral("<=%1").arg(1.5 * bareMedian, 0, 'f', 1),
                QString::number(bareMedian, 'f', 1));
    printFigure("startup_bare_ms", bareMedian);
    printFigure("startup_ratio", programMedian / bareMedian, QStringLiteral("<=1.5"), QStringLiteral("1"));
#endif
}
