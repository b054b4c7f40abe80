#pragma once
// The quantities a measurement pass reads, named as the Real Time window's measurement boxes
// name them.

#include <QString>

namespace zt7 {

// The quantities a pass reads, in the order of the Real Time window's measurement boxes: the analog
// path's three, then the digital path's eight.
enum class Quantity {
    CarrierLevel, // CarrierLev
    AnalogCn,     // CNAnalog
    AnalogNoise,  // NoiseLev (analog)
    ChannelPower, // DCPLev
    DigitalCn,    // CNDigital
    DigitalNoise, // NoiseLev (digital)
    Chber,        // CHBER
    Pvber,        // PVBER
    Cfo,          // CFO
    Mer,          // MER
    Ru,           // RU: ticked it counts, but nothing reads it
};
inline constexpr int quantity_count = 11;
constexpr int index_of(Quantity r)
{
    return int(r);
}
// The quantities that have an alarm: the analog level and C/N, the channel power, the digital C/N,
// CHBER and MER.
bool has_alarm(Quantity r);
// The caption of the quantity's box without its colon: "CarrierLev", "CNAnalog", "NoiseLev",
// "DCPLev", "CNDigital", "NoiseLev", "CHBER", "PVBER", "CFO", "MER", "RU".
QString quantity_name(Quantity r);

} // namespace zt7
