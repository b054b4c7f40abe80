/*
 * Tells which quantities have an alarm and gives each its caption, both from the Quantity value.
 */
#include "engine/quantities.h"

#include <array>

namespace zt7 {

bool has_alarm(Quantity r)
{
    switch (r) {
    case Quantity::CarrierLevel:
    case Quantity::AnalogCn:
    case Quantity::ChannelPower:
    case Quantity::DigitalCn:
    case Quantity::Chber:
    case Quantity::Mer:
        return true;
    default:
        return false;
    }
}

QString quantity_name(Quantity r)
{
    // Kept in enum order, as index_of() is the position: Mer is 9 and reads "MER".
    static const std::array<const char *, quantity_count> names{
        "CarrierLev", "CNAnalog", "NoiseLev", "DCPLev", "CNDigital", "NoiseLev",
        "CHBER",      "PVBER",    "CFO",      "MER",    "RU"};
    return QString::fromLatin1(names[size_t(index_of(r))]);
}

} // namespace zt7
