// zt7remote: remote control of the ZT7 signal-level meter over RS-232.

#include "asl/asl.h"
#include "config/config_set.h"
#include "frame/command_line.h"
#include "frame/module_loader.h"
#include "frame/port_setting.h"
#include "frame/trend_loader.h"
#include "frame/work_folder.h"
#include "frame/zt7mdi.h"
#include "instrument/command_rules.h"
#include "jobs/kept_settings.h"
#include "kit/app_context.h"
#include "kit/program_icon.h"
#include "kit/qt_dialogs.h"
#include "kit/qt_printer.h"
#include "kit/toolbar_icon.h"
#include "link/clock.h"
#include "link/modulo1.h"
#include "link/port_info.h"
#include "link/port_map.h"
#include "link/port_router.h"
#include "logger/download.h"
#include "plansetup/program_set.h"
#include "realtime/realtime_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QTimer>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <utility>

#include <fontconfig/fontconfig.h>

namespace {

bool isSet(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}

// Without a display Qt would end the program with a plugin error that does not say what is
// missing; a desktop session sets one of these, and QT_QPA_PLATFORM or Qt's -platform option
// chooses one explicitly.
bool hasDisplay(const QStringList &arguments)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM") ||
           arguments.contains(QLatin1String("-platform")) || arguments.contains(QLatin1String("--platform"));
#else
    Q_UNUSED(arguments);
    return true;
#endif
}

// Runs `then` once the event loop is free after the watched window's first paint (the paint is
// on the screen by then).
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(std::function<void()> then) : then_(std::move(then)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, watched, then_);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> then_;
    bool seen_ = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    // Answered on any terminal, before Qt looks for a display.
    switch (zt7::early_answer(given)) {
    case zt7::EarlyAnswer::Help:
        std::fputs(qPrintable(zt7::usage_text()), stdout);
        return 0;
    case zt7::EarlyAnswer::Version:
        std::fputs(qPrintable(zt7::version_text()), stdout);
        return 0;
    case zt7::EarlyAnswer::None:
        break;
    }

    if (!hasDisplay(given)) {
        std::fputs("zt7remote needs a graphical desktop, but no display was found "
                   "(DISPLAY and WAYLAND_DISPLAY are not set).\n",
                   stderr);
        return 1;
    }

    // The font configuration is read on a thread of its own while Qt connects to the display:
    // fontconfig parses its configuration files and maps its caches once a process, some 10 ms
    // that the first text the main window lays out would otherwise wait for. Qt's own font
    // set-up then finds it done; fontconfig makes its first use safe from any thread.
    std::thread fonts([] { FcInit(); });
    struct Join
    {
        std::thread &t;
        ~Join() { t.join(); }
    } joinFonts{fonts};

    QApplication app(argc, argv);
    QApplication::setStyle(new zt7::ToolbarStyle);
    QApplication::setApplicationName(QStringLiteral("zt7remote"));
    QGuiApplication::setDesktopFileName(QStringLiteral("zt7remote"));
    // The program's icon is decoded on a thread of its own while the main window is built.
    std::thread icon([] { zt7::program_icon_images(); });
    struct JoinIcon
    {
        std::thread &t;
        ~JoinIcon() { t.join(); }
    } joinIcon{icon};

    const zt7::WorkFolderChoice folder = zt7::enter_work_folder(QApplication::arguments().mid(1));
    if (!folder.ok) {
        const QString error = folder.error.endsWith(u'\n') ? folder.error : folder.error + u'\n';
        std::fprintf(stderr, "zt7remote: %s", qPrintable(error));
        return 2;
    }

    // The adapters assigned to port numbers, kept by stable name in ~/.config/zt7remote/.
    const zt7::KeptSettings kept = zt7::open_kept_settings(zt7::kept_settings_path());
    // The network line and Qt's serial port (with the list of the machine's adapters) are in a
    // module of their own, loaded when a port choice or the port window first needs them: Qt
    // Network and Qt Serial Port, with the Kerberos, proxy and udev libraries they bring, are not
    // loaded while the program starts.
    zt7::ModuleLines lines(
        zt7::module_places(QCoreApplication::applicationDirPath(), QLatin1String(zt7::lines_module_file)));
    zt7::ProvidedPortInfo portInfo(lines);
    zt7::PortMap ports(portInfo, kept.settings.get());
    zt7::PortRouter seriale(lines, [&ports](int n) { return ports.target(n); });
    zt7::SteadyClock clock;
    zt7::ZT7MDI frame;
    zt7::Modulo1 link(seriale, clock, frame, zt7::command_needs);
    zt7::QtDialogs dialogs(&frame);
    zt7::QtPrinter printer(dialogs);
    zt7::AppContext ctx(link, clock, dialogs, printer);
    printer.followLanguage(&ctx.language);
    ctx.settings = kept.settings.get();

    // The plan database on a server: --database, else "database" in the kept settings (which
    // the program only reads), else the local file.
    if (!folder.database.isEmpty()) {
        frame.setDatabaseAddress(folder.database, QStringLiteral("--database"));
    } else if (const QString address = zt7::kept_database_address(kept); !address.isEmpty()) {
        frame.setDatabaseAddress(address, QDir::toNativeSeparators(kept.path));
    }
    frame.setPortMap(&ports);

    // The trend window, the report and the CSV export are in a module of their own, loaded the
    // first time one of them is used: the charts are not loaded while the program starts.
    zt7::TrendModuleLoader trendModule(zt7::trend_module_places(QCoreApplication::applicationDirPath()));
    // The Tools entries that work on the Real Time window's page, and on the trend when it is open.
    const auto realtimePage = [&frame] {
        return zt7::realtime_page(frame.openForm(QStringLiteral("realtime")));
    };
    QObject::connect(frame.cmdreport, &QAction::triggered, &frame, [&, realtimePage] {
        const zt7::TrendModule *trend = zt7::trend_module_or_tell(trendModule, ctx);
        if (!trend)
            return;
        const std::optional<zt7::PageSnapshot> page = realtimePage();
        // The firmware answer of the last probe, once, whatever the caption has gathered.
        trend->report_click(ctx, page ? &*page : nullptr, frame.openForm(QStringLiteral("trend")),
                            frame.firmwareAnswer());
    });
    QObject::connect(frame.cmdcsv, &QAction::triggered, &frame, [&, realtimePage] {
        const zt7::TrendModule *trend = zt7::trend_module_or_tell(trendModule, ctx);
        if (!trend)
            return;
        const std::optional<zt7::PageSnapshot> page = realtimePage();
        trend->export_csv_click(ctx, page ? &*page : nullptr);
    });

    // The database is opened once the main window is on the screen: its check takes a few
    // milliseconds the first paint need not wait for. No window opens before it is done (the
    // windows are registered with the frame then), and when it cannot be used the operator is
    // told why over the window, which then closes.
    bool loaded = false;
    const auto load = [&] {
        if (std::exchange(loaded, true))
            return;
        // Every window carries the program's icon; the desktop matches the windows to the menu
        // entry. The frame's first paint does not wait for it (see MDIForm_Load).
        QApplication::setWindowIcon(zt7::program_icon());
        if (!frame.MDIForm_Load(ctx, seriale)) {
            QCoreApplication::exit(1);
            return;
        }
        // The windows open from the toolbar from here on.
        frame.registerWindow(QStringLiteral("setport"), [&](QWidget *parent) {
            return new zt7::port_setting(link, seriale, frame, frame, &ports, parent);
        });
        frame.registerWindow(QStringLiteral("program"),
                             [&](QWidget *parent) { return new zt7::program_set(ctx, parent); });
        frame.registerWindow(QStringLiteral("realtime"),
                             [&](QWidget *parent) { return zt7::new_realtime_window(ctx, parent); });
        frame.registerWindow(QStringLiteral("asl"),
                             [&](QWidget *parent) { return new zt7::asl(ctx, parent); });
        frame.registerWindow(QStringLiteral("download"),
                             [&](QWidget *parent) { return new zt7::download(ctx, parent); });
        frame.registerWindow(QStringLiteral("configurazione"),
                             [&](QWidget *parent) { return new zt7::config_set(ctx, parent); });

        frame.registerWindow(QStringLiteral("trend"), [&](QWidget *parent) -> zt7::Form * {
            const zt7::TrendModule *trend = zt7::trend_module_or_tell(trendModule, ctx);
            return trend ? trend->new_trend(ctx, parent) : nullptr;
        });
        // Once, over the window: the program runs on without the kept settings.
        const QString refusal = zt7::settings_refusal_text(kept, ctx.language);
        if (!refusal.isEmpty())
            dialogs.messageBox(refusal, QStringLiteral("Error"), zt7::MsgButtons::Ok,
                               zt7::MsgIcon::Exclamation);
    };
    FirstPaint painted(load);
    frame.installEventFilter(&painted);
    // Also when no paint comes (a window shown minimised).
    QTimer::singleShot(250, &frame, load);
    frame.show();
    const int status = app.exec();
    // The windows go before the objects they were built on.
    frame.unloadAll();
    return status;
}
