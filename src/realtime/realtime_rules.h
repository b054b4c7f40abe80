#pragma once
// Pure rules of the Real Time window's tuning panel and positioner: how an entry is brought into
// the range the instrument accepts and written back in the form the box shows. No widgets here.

#include <QString>

namespace zt7::rt {

// The frequencies the instrument can tune, in MHz, for the oscillator in use.
struct FrequencyBand
{
    double lower = 0;
    double upper = 0;
};

// Without a local oscillator ("1IF") the first IF, 920..2150 MHz. With one, a satellite
// frequency: an LO of 7000 MHz or more sits below the signal (LO + IF), a lower LO above it, so
// the IF range is mirrored (LO - 2150 .. LO - 920).
FrequencyBand frequency_band(bool firstIf, double lo);

// The frequency entry rule: a value below the band takes the lower bound, one above takes the
// upper bound, and a value that is still 0 after that takes the upper bound; the result is
// written by format_frequency (0920.0, 12750, 04000).
QString clamp_frequency(const QString &candidate, const FrequencyBand &band);

// The oscillator box after Enter: below 3070 it becomes 03070, above 12000 it becomes 12000,
// otherwise it keeps what was typed; then it is cut to 6 characters.
QString clamp_oscillator(const QString &text);

// The symbol rate box after Enter: 1500..45000 kS/s, five digits (1000 -> 01500).
QString clamp_symbol_rate(const QString &text);

// The channel-power bandwidth box after Enter: 5..36 MHz, rounded, two digits (4 -> 05).
QString clamp_bandwidth(const QString &text);

// The positioner's position and drive-amount boxes: 01..99, rounded, two digits; a text that
// does not start with a number counts as 0 and becomes 01.
QString clamp_position(const QString &text);

// The level unit index a unit menu choice stands for: 0 dBuV, 1 dBmV, 2 dBm; anything else (an
// odd reply to the unit query) is taken as 0, dBuV.
int unit_index(int index);

// One positioner command: "DISEQCMOT" and the button index as " 00" (as " 00 " for the drive
// buttons 8 and 9), followed by the already corrected box text for buttons 6 and 7 (no blank in
// between: DISEQCMOT 0612), and for 8 and 9 by the active drive box's text and " 01" when its S
// box is active or " 00" when its T box is (DISEQCMOT 08 05 01). boxText is ignored for the
// buttons that take none.
QString positioner_command(int button, const QString &boxText, bool sBoxActive);

} // namespace zt7::rt
