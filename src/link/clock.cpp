#include "link/clock.h"

#include <QtGlobal>

#include <chrono>
#include <thread>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace zt7 {

double SteadyClock::seconds() const
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::sleepMs(double ms)
{
    if (ms <= 0)
        return;
#ifdef Q_OS_LINUX
    // The system lets a sleep of an ordinary thread run up to 50 us late, so that it can wake
    // several together. The pacing of a command is 1-ms ticks on deadlines: a tick that ends
    // late holds the last character back by as much, in every exchange. Once for each thread
    // that sleeps here.
    thread_local const bool precise = ::prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL) == 0;
    Q_UNUSED(precise);
#endif
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

void SteadyClock::sleepUntil(double deadline)
{
    // Long enough for the wake-up of a loaded machine; the watch after it costs at most as
    // much CPU, once for each command.
    constexpr double wakeUpS = 150e-6;
    const double early = deadline - wakeUpS - seconds();
    if (early > 0)
        sleepMs(early * 1000.0);
    while (seconds() < deadline) {
    }
}

QDateTime SteadyClock::now() const
{
    return QDateTime::currentDateTime();
}

} // namespace zt7
