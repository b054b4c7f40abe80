#pragma once
// The windows' own timers, and the hold a modal question puts on them.
//
// The windows run one event at a time, each to its end: a timer tick that falls due while a
// handler runs is delivered after the handler. A message box, an input box, a file dialog or the
// print preview runs an event loop of its own inside the handler that shows it, and a plain
// QTimer ticks in there: a plan run's tick would move the shared plan sets while Plan Setup asks
// "Remove program: 000", and OK would then delete another program. So every such dialog is shown
// inside a ModalScope, and while one is open a WindowTimer keeps its ticks back: it notes that
// one fell due and delivers that one tick after the handler, once the last scope has closed and
// the main event loop runs again. Qt's own timers, which the dialogs need, run on.

#include <QObject>
#include <QTimer>

namespace zt7 {

// Open while a modal dialog is shown. Scopes nest (a question asked from inside a dialog); the
// held ticks go out when the outermost one closes.
class ModalScope
{
public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope &) = delete;
    ModalScope &operator=(const ModalScope &) = delete;

    // How many scopes are open now.
    static int depth();
};

// A timer of a window: QTimer's interval, single-shot and start/stop, with its ticks held back
// while a ModalScope is open.
class WindowTimer final : public QObject
{
    Q_OBJECT
public:
    explicit WindowTimer(QObject *parent = nullptr);

    void setInterval(int ms) { timer_.setInterval(ms); }
    int interval() const { return timer_.interval(); }
    void setSingleShot(bool single) { timer_.setSingleShot(single); }
    bool isSingleShot() const { return timer_.isSingleShot(); }

    // Starts the timer, or starts it again from now; a tick held back is dropped, as a restart
    // drops the tick that was due.
    void start();
    void start(int ms);
    // Stops the timer; a tick held back is dropped too: a stopped timer delivers nothing.
    void stop();
    // Running, or holding back a tick it is still to deliver (a single-shot timer whose tick
    // fell due inside a dialog).
    bool isActive() const { return timer_.isActive() || held_; }
    // A tick fell due inside a dialog and has not been delivered yet.
    bool tickHeld() const { return held_; }

signals:
    void timeout();

private:
    friend class ModalScope;

    void tick();
    void deliverHeld();

    QTimer timer_;
    bool held_ = false;
};

} // namespace zt7
