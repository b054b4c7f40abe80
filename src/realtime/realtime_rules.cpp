/*
 * Limits the entry before formatting it, so rounding cannot leave 1 to 99.
 */
#include "realtime/realtime_rules.h"

#include "link/formats.h"

#include <algorithm>

namespace zt7::rt {

QString clamp_position(const QString &text)
{
    const double v = std::clamp(text_value(text), 1.0, 99.0);
    return format_pattern(v, QStringLiteral("00"));
}

} // namespace zt7::rt
