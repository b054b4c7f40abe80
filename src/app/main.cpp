// zt7remote: remote control of the ZT7 signal-level meter over RS-232.

#include "asl/asl.h"
#include "config/config_set.h"
#include "link/clock.h"
#include "link/modulo1.h"
#include "link/port_info.h"
#include "link/port_map.h"
#include "link/port_router.h"
#include "link/qt_serial_port_service.h"
#include "logger/download.h"
#include "plans/program_set.h"
#include "realtime/realtime.h"
#include "shell/app_context.h"
#include "shell/port_setting.h"
#include "shell/qt_dialogs.h"
#include "shell/qt_printer.h"
#include "shell/work_folder.h"
#include "shell/zt7mdi.h"
#include "trend/tools.h"
#include "trend/trend.h"

#include <QAction>
#include <QApplication>
#include <QSettings>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

bool isSet(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}

// Without a display Qt would end the program with a plugin error that does not say what is
// missing; a desktop session sets one of these, and QT_QPA_PLATFORM chooses one explicitly.
bool hasDisplay()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    if (!hasDisplay()) {
        std::fputs("zt7remote needs a graphical desktop, but no display was found "
                   "(DISPLAY and WAYLAND_DISPLAY are not set).\n",
                   stderr);
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zt7remote"));

    const zt7::WorkFolderChoice folder = zt7::enter_work_folder(QApplication::arguments().mid(1));
    if (!folder.ok) {
        std::fprintf(stderr, "zt7remote: %s\n", qPrintable(folder.error));
        return 2;
    }

    // The adapters assigned to port numbers, kept by stable name in ~/.config/zt7remote/.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("zt7remote"),
                       QStringLiteral("zt7remote"));
    zt7::QtPortInfoService portInfo;
    zt7::PortMap ports(portInfo, settings);
    zt7::PortRouter seriale([&ports](int n) { return ports.target(n); });
    zt7::SteadyClock clock;
    zt7::ZT7MDI frame;
    zt7::Modulo1 link(seriale, clock, frame);
    zt7::QtDialogs dialogs(&frame);
    zt7::QtPrinter printer(dialogs);
    zt7::AppContext ctx(link, clock, dialogs, printer);

    if (!frame.MDIForm_Load(ctx, seriale))
        return 1;
    frame.setPortMap(&ports);

    frame.registerWindow(QStringLiteral("setport"), [&](QWidget *parent) {
        return new zt7::port_setting(link, seriale, frame, frame, &ports, parent);
    });
    frame.registerWindow(QStringLiteral("program"),
                         [&](QWidget *parent) { return new zt7::program_set(ctx, parent); });
    frame.registerWindow(QStringLiteral("realtime"),
                         [&](QWidget *parent) { return new zt7::realtime(ctx, parent); });
    frame.registerWindow(QStringLiteral("asl"), [&](QWidget *parent) { return new zt7::asl(ctx, parent); });
    frame.registerWindow(QStringLiteral("download"),
                         [&](QWidget *parent) { return new zt7::download(ctx, parent); });
    frame.registerWindow(QStringLiteral("configurazione"),
                         [&](QWidget *parent) { return new zt7::config_set(ctx, parent); });

    frame.registerWindow(QStringLiteral("trend"),
                         [&](QWidget *parent) { return new zt7::trend(ctx, parent); });

    // The Tools entries that work on the Real Time window's page, and on the trend when it is open.
    const auto realtimeWindow = [&frame] {
        return qobject_cast<zt7::realtime *>(frame.openForm(QStringLiteral("realtime")));
    };
    QObject::connect(frame.cmdreport, &QAction::triggered, &frame, [&, realtimeWindow] {
        // The port window appends the instrument's firmware answer to the frame's caption.
        const QString caption = frame.frameCaption();
        const QString title = QStringLiteral("QEV ZT7_03 REMOTE CONTROL");
        const QString firmware = caption.startsWith(title) ? caption.mid(title.size()).trimmed() : QString();
        zt7::report_Click(ctx, realtimeWindow(),
                          qobject_cast<zt7::trend *>(frame.openForm(QStringLiteral("trend"))), firmware);
    });
    QObject::connect(frame.cmdcsv, &QAction::triggered, &frame,
                     [&, realtimeWindow] { zt7::export_csv_Click(ctx, realtimeWindow()); });

    frame.show();
    const int status = app.exec();
    // The windows go before the objects they were built on.
    frame.unloadAll();
    return status;
}
