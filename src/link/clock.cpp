#include "link/clock.h"

#include <chrono>
#include <thread>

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
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

QDateTime SteadyClock::now() const
{
    return QDateTime::currentDateTime();
}

} // namespace zt7
