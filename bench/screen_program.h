#pragma once
// The program as a technician runs it, for every figure that uses the link: the main window
// shown on the display with its progress bar and status strip as the transport's view, the
// child windows opened from its toolbar, the real message boxes (answered by the bench from
// inside their own event loop, as the operator clicks them), the simulator as a program of its
// own (build/sim/zt7sim, so that its work is not counted as the program's), and the port
// chosen in the port window, whose probe brings the link up as it does for the operator.
//
// Each figure prints with its target and its floor; the floor of an exchange is what the line
// and the simulator allow, computed by line_floor.h.

#include "fixtures/sim_fixture.h"
#include "frame/zt7mdi.h"
#include "instrument/command_rules.h"
#include "kit/app_context.h"
#include "kit/qt_dialogs.h"
#include "kit/qt_printer.h"
#include "lines/linked_lines.h"
#include "lines/qt_port_info.h"
#include "link/clock.h"
#include "link/modulo1.h"
#include "link/port_map.h"
#include "link/port_router.h"

#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

class BenchDisplay;

namespace zt7 {
class Form;
}

namespace bench {

// Monotonic seconds, and the CPU seconds of this process (every thread).
double wallSeconds();
double processCpuSeconds();

// One figure: "name=value  target<=T  floor=F" (target and floor left out when empty).
void printFigure(const char *name, double value, const QString &target = QString(),
                 const QString &floor = QString());
void printNote(const char *name, const QString &text);
void printFailure(const char *figure, const QString &why);

// Answers each message box the program shows, as the operator would: a box that was expected
// gets the queued button, any other is recorded as unexpected and closed with its Escape
// button. Runs from a timer, so only while a box's own event loop (or the bench's) runs.
class BoxAnswerer : public QObject
{
public:
    BoxAnswerer();
    void expect(QMessageBox::StandardButton button) { expected_ = button; }

    // When the first box of the figure was shown (0: none yet), when the last expected one was
    // answered, and the texts of the unexpected ones.
    double firstShownAt = 0;
    double answeredAt = 0;
    QStringList unexpected;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    std::optional<QMessageBox::StandardButton> expected_;
};

class ScreenProgram
{
public:
    ScreenProgram();
    ~ScreenProgram();
    ScreenProgram(const ScreenProgram &) = delete;
    ScreenProgram &operator=(const ScreenProgram &) = delete;

    // Starts zt7sim with these arguments on port 1 (or, with device, points port 1 at it),
    // lets prepare write the work folder before the program opens it, loads and shows the main
    // window, and chooses port 1 in the port window. Empty when the link came up, else why not.
    QString start(const QStringList &simArguments,
                  const std::function<void(const QString &folder)> &prepare = {},
                  const QString &device = QString());
    // As start(), the simulator inside this process, whose behaviour can change while it runs.
    QString startInProcess(const SimOptions &options);

    // The child window a toolbar key opens, opened as a click on the toolbar button does.
    zt7::Form *open(const QString &key);
    // Lets the event loop run until nothing is pending (what follows a handler in use).
    static void settle();

    // The command lines the simulator received, in order (from its log, in or out of process).
    QStringList received() const { return sim.logLines(); }

private:
    QString bringUp(const std::function<void(const QString &folder)> &prepare);

public:
    QTemporaryDir dir;
    QString oldFolder;
    zt7::test::SimFixture sim;
    std::optional<zt7::test::EnvGuard> portVariable;
    zt7::QtPortInfoService portInfo;
    zt7::PortMap ports{portInfo, nullptr};
    zt7::PortRouter seriale{zt7::linked_lines(), [this](int n) { return ports.target(n); }};
    zt7::SteadyClock clock;
    zt7::ZT7MDI frame;
    zt7::Modulo1 link{seriale, clock, frame, zt7::command_needs};
    zt7::QtDialogs dialogs{&frame};
    zt7::QtPrinter printer{dialogs};
    zt7::AppContext ctx{link, clock, dialogs, printer};
    BoxAnswerer boxes;
};

} // namespace bench
