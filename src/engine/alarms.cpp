/*
 * Turns limits kept as typed text into a verdict on a measured value, and supplies the texts those
 * limits begin with.
 */
#include "engine/alarms.h"

#include "engine/measure_rules.h"
#include "link/formats.h"

namespace zt7 {

AlarmState judge_alarm(const AlarmLimits &alarm, double value)
{
    if (!alarm.enabled)
        return AlarmState::Off;
    // The texts are parsed anew on every call; with 20 and 130, a reading of exactly 20 trips.
    return alarm_tripped(value, text_value(alarm.min), text_value(alarm.max)) ? AlarmState::Tripped
                                                                              : AlarmState::Passed;
}

AlarmLimits starting_limits(Quantity r)
{
    switch (r) {
    case Quantity::CarrierLevel:
    case Quantity::ChannelPower:
        return {false, QStringLiteral("20"), QStringLiteral("130")};
    case Quantity::AnalogCn:
    case Quantity::DigitalCn:
    case Quantity::Mer:
        return {false, QStringLiteral("0"), QStringLiteral("99")};
    case Quantity::Chber:
        return {false, QStringLiteral("1E-8"), QStringLiteral("3E-2")};
    // Empty limits with the alarm off, so judge_alarm gives Off.
    default:
        return {};
    }
}

} // namespace zt7
