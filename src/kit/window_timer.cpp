#include "kit/window_timer.h"

#include <QList>
#include <QPointer>

#include <utility>

namespace zt7 {

namespace {

int modalDepth = 0;

// The timers holding a tick, each once, in the order their ticks fell due.
QList<QPointer<WindowTimer>> &heldTimers()
{
    static QList<QPointer<WindowTimer>> timers;
    return timers;
}

} // namespace

ModalScope::ModalScope()
{
    ++modalDepth;
}

ModalScope::~ModalScope()
{
    if (--modalDepth > 0)
        return;
    // The handler that showed the dialog is still running: the ticks go out through the event
    // queue, so they run after it has returned. A timer destroyed before then gets no call.
    const QList<QPointer<WindowTimer>> held = std::exchange(heldTimers(), {});
    for (const QPointer<WindowTimer> &timer : held)
        if (timer)
            QMetaObject::invokeMethod(
                timer.data(), [t = timer.data()] { t->deliverHeld(); }, Qt::QueuedConnection);
}

int ModalScope::depth()
{
    return modalDepth;
}

WindowTimer::WindowTimer(QObject *parent) : QObject(parent), timer_(this)
{
    connect(&timer_, &QTimer::timeout, this, &WindowTimer::tick);
}

void WindowTimer::start()
{
    held_ = false;
    timer_.start();
}

void WindowTimer::start(int ms)
{
    held_ = false;
    timer_.start(ms);
}

void WindowTimer::stop()
{
    held_ = false;
    timer_.stop();
}

void WindowTimer::tick()
{
    if (modalDepth == 0) {
        held_ = false; // a tick held back goes out now, not once more after this one
        emit timeout();
        return;
    }
    // Ticks that fall due while one is held are the same tick: a busy program gets one.
    held_ = true;
    if (!heldTimers().contains(this))
        heldTimers().append(this);
}

void WindowTimer::deliverHeld()
{
    if (!held_)
        return; // stopped or started again since
    if (modalDepth > 0) {
        // The event queue reached the call inside another dialog: hold on until that closes.
        if (!heldTimers().contains(this))
            heldTimers().append(this);
        return;
    }
    held_ = false;
    emit timeout();
}

} // namespace zt7
