#pragma once
// Time as the transport and the timers use it. Waits and time-outs are measured on a
// monotonic clock, so passing midnight or a change of the system time neither ends nor
// stretches a wait. Tests put a fake clock here that jumps instead of sleeping.

#include <QDateTime>

namespace zt7 {

class Clock
{
public:
    virtual ~Clock() = default;
    // Monotonic seconds from an arbitrary origin.
    virtual double seconds() const = 0;
    // Blocks the calling thread; a fake clock just advances.
    virtual void sleepMs(double ms) = 0;
    // Blocks until seconds() reaches deadline, not later than the clock can tell: where a sleep
    // ending late would hold back what follows by as much.
    virtual void sleepUntil(double deadline)
    {
        const double ms = (deadline - seconds()) * 1000.0;
        if (ms > 0)
            sleepMs(ms);
    }
    // Wall-clock date and time, for timestamps on stored rows and the clock label.
    virtual QDateTime now() const = 0;
};

class SteadyClock final : public Clock
{
public:
    double seconds() const override;
    void sleepMs(double ms) override;
    // Sleeps to just short of the deadline, then watches the clock for the rest: a sleep on
    // this machine ends tens of microseconds late, more on a busy one.
    void sleepUntil(double deadline) override;
    QDateTime now() const override;
};

} // namespace zt7
