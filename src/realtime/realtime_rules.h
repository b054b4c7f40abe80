#pragma once
// Pure rules of the Real Time window's positioner: how a position or drive-amount entry is
// brought into the range the motor accepts. The tuning ranges it shares with the plan's program
// fields are in instrument/tuning_rules.h. No widgets here.

#include <QString>

namespace zt7::rt {

// The positioner's position and drive-amount boxes: 01..99, rounded, two digits; a text that
// does not start with a number counts as 0 and becomes 01.
QString clamp_position(const QString &text);

} // namespace zt7::rt
