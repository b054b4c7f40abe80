/*
 * Runs the program's main window inside the bench's own process and drives it by clicks, as an
 * operator would. start and startInProcess differ in where the instrument comes from; both end in
 * bringUp, which prepares the folder, loads the database, shows the frame and chooses the port,
 * after which open can bring up further windows. While a click is held up by a modal message box,
 * BoxAnswerer answers it from a timer and notes the time on the same clock the benches read.
 */
#include "screen_program.h"

#include "frame/port_setting.h"
#include "kit/form.h"
#include "kit/keyed_toolbar.h"
#include "logger/download.h"
#include "plansetup/program_set.h"
#include "realtime/realtime.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <sys/resource.h>

using namespace zt7;

namespace bench {

// A steady clock does not jump when the system time is set, but only differences between two
// readings mean anything.
double wallSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The target brings its own comparison sign: 1.05 with target "<=1.08" and floor "1" prints
// "=1.050  target<=1.08  floor=1" after the name.
void printFigure(const char *name, double value, const QString &target, const QString &floor)
{
    QString line = QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(value, 0, 'f', 3);
    if (!target.isEmpty())
        line += QStringLiteral("  target") + target;
    if (!floor.isEmpty())
        line += QStringLiteral("  floor=") + floor;
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void printNote(const char *name, const QString &text)
{
    std::printf("%s=%s\n", name, qPrintable(text));
    std::fflush(stdout);
}

void printFailure(const char *figure, const QString &why)
{
    std::fprintf(stderr, "%s: %s\n", figure, qPrintable(why));
    std::fflush(stderr);
}

BoxAnswerer::BoxAnswerer()
{
    // Timer events are still delivered in the nested event loop of a modal box, so the box can be
    // answered while the code that opened it is blocked.
    startTimer(10);
}

void BoxAnswerer::timerEvent(QTimerEvent *)
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    if (firstShownAt == 0)
        firstShownAt = wallSeconds();
    // A box that lacks the expected button counts as unexpected too, and the expectation then
    // stays set for a later box.
    QAbstractButton *button = expected_ ? box->button(*expected_) : nullptr;
    if (!button) {
        unexpected << box->text();
        button = box->escapeButton() ? box->escapeButton() : box->defaultButton();
        if (!button) {
            box->reject();
            return;
        }
    } else {
        // One expectation answers one box, so a second box is recorded as unexpected unless expect
        // is called again.
        expected_.reset();
        answeredAt = wallSeconds();
    }
    button->click();
}

ScreenProgram::ScreenProgram()
{
    oldFolder = QDir::currentPath();
    QDir::setCurrent(dir.path());
    frame.setPortMap(&ports);
    frame.registerWindow(QStringLiteral("setport"), [this](QWidget *parent) {
        return new port_setting(link, seriale, frame, frame, &ports, parent);
    });
    frame.registerWindow(QStringLiteral("program"),
                         [this](QWidget *parent) { return new program_set(ctx, parent); });
    frame.registerWindow(QStringLiteral("realtime"),
                         [this](QWidget *parent) { return new realtime(ctx, parent); });
    frame.registerWindow(QStringLiteral("download"),
                         [this](QWidget *parent) { return new download(ctx, parent); });
}

ScreenProgram::~ScreenProgram()
{
    // Members are destroyed only after this body, so the windows go while the ctx and link they
    // were built on still exist.
    frame.unloadAll();
    frame.hide();
    QDir::setCurrent(oldFolder);
}

void ScreenProgram::settle()
{
    // Several rounds let events posted by earlier ones run as well. Each takes at most about 20 ms
    // and returns sooner when nothing is pending, so this is no fixed delay.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QString ScreenProgram::start(const QStringList &simArguments,
                             const std::function<void(const QString &folder)> &prepare, const QString &device)
{
    if (!dir.isValid())
        return QStringLiteral("no temporary folder");
    // A simulator already named in the environment takes precedence over the built-in path.
    if (qEnvironmentVariableIsEmpty("ZT7_SIM"))
        qputenv("ZT7_SIM", ZT7_BENCH_SIM);
    if (!device.isEmpty())
        portVariable.emplace("ZT7_COM1", device.toLocal8Bit());
    else if (!sim.startProgram(simArguments, 1))
        return QStringLiteral("simulator: ") + sim.errorText();
    return bringUp(prepare);
}

QString ScreenProgram::startInProcess(const SimOptions &options)
{
    if (!dir.isValid())
        return QStringLiteral("no temporary folder");
    if (!sim.start(options, 1))
        return QStringLiteral("simulator: ") + sim.errorText();
    return bringUp({});
}

QString ScreenProgram::bringUp(const std::function<void(const QString &folder)> &prepare)
{
    // This must come before MDIForm_Load, so that the database written here is in place when the
    // main window loads it.
    if (prepare)
        prepare(dir.path());
    if (!frame.MDIForm_Load(ctx, seriale))
        return QStringLiteral("the main window did not load its database");
    frame.show();
    if (!QTest::qWaitForWindowExposed(&frame))
        return QStringLiteral("the main window was not shown");

    // The port choice, as the operator makes it: port 1 in the port window.
    auto *window = qobject_cast<port_setting *>(open(QStringLiteral("setport")));
    if (!window)
        return QStringLiteral("the port window did not open");
    window->porta->setCurrentIndex(0);
    window->porta_Click();
    window->cmdexit_Click();
    settle();
    if (!link.port_connected)
        return QStringLiteral("the port choice did not bring the link up");
    return QString();
}

Form *ScreenProgram::open(const QString &key)
{
    frame.barracomandi->click(key);
    settle();
    return frame.openForm(key);
}

} // namespace bench
