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
    // Wall-clock date and time, for timestamps on stored rows and the clock label.
    virtual QDateTime now() const = 0;
};

class SteadyClock final : public Clock
{
public:
    double seconds() const override;
    void sleepMs(double ms) override;
    QDateTime now() const override;
};

} // namespace zt7
