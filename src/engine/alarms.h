#pragma once
// The alarm of a reading: its box ticked or not, and the limits typed for it. A reading is judged
// only when its alarm is enabled; it passes only strictly inside its limits (alarm_tripped).

#include "engine/quantities.h"

#include <QString>

#include <array>

namespace zt7 {

struct AlarmLimits
{
    bool enabled = false; // its alarm box is ticked
    QString min;          // the limit fields as typed (read with text_value)
    QString max;
    bool operator==(const AlarmLimits &) const = default;
};

// What an alarm made of a reading: not judged (alarm off: its lamp is left as it is), passed
// (green lamp), tripped (red lamp, the pass's alarm raised).
enum class AlarmState { Off, Passed, Tripped };

AlarmState judge_alarm(const AlarmLimits &alarm, double value);

// The limits the Real Time window's limit boxes start with, its alarm off: the levels 20..130,
// C/N 0..99, CHBER 1E-8..3E-2, MER 0..99; none for a quantity without an alarm.
AlarmLimits starting_limits(Quantity r);

// The alarms of a pass, by Quantity; only the quantities that have an alarm (has_alarm) use theirs.
using AlarmSet = std::array<AlarmLimits, quantity_count>;

} // namespace zt7
