#include "engine/alarms.h"

#include "engine/measure_rules.h"
#include "link/formats.h"

namespace zt7 {

AlarmState judge_alarm(const AlarmLimits &alarm, double value)
{
    if (!alarm.enabled)
        return AlarmState::Off;
    return alarm_tripped(value, text_value(alarm.min), text_value(alarm.max)) ? AlarmState::Tripped
                                                                              : AlarmState::Passed;
}

} // namespace zt7
