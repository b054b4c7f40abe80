#pragma once
// How a tuning entry is brought into the range the instrument accepts: the band a frequency may
// lie in for the oscillator in use, the oscillator, symbol-rate and bandwidth ranges, and the
// level unit. The Real Time window's tuning panel and the plan's program fields follow the same
// ranges; where they write the corrected value differently, each has its own function (the
// program fields keep plain numbers and leave a value inside the range as typed). Pure.

#include <QString>

namespace zt7 {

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

// The tuning panel's frequency entry: a value below the band takes the lower bound, one above
// takes the upper bound, and a value that is still 0 after that takes the upper bound; the result
// is written by format_frequency (0920.0, 12750, 04000).
QString clamp_frequency(const QString &candidate, const FrequencyBand &band);

// A program's frequency field: the same bounds, written as plain numbers (920, 11520); a value
// inside the band keeps its text as typed.
QString clamp_program_frequency(const QString &candidate, const FrequencyBand &band);

// An oscillator value: below 3070 it becomes 03070, above 12000 it becomes 12000, otherwise it
// keeps what was typed; then it is cut to 6 characters (the program's oscillator list cuts its
// text to 6 while it is typed, so the cut changes nothing there).
QString clamp_oscillator(const QString &text);

// The tuning panel's symbol rate: 1500..45000 kS/s, five digits (1000 -> 01500).
QString clamp_symbol_rate(const QString &text);

// A program's symbol rate: below 1500 it becomes 1500, above 45000 it becomes 45000, otherwise it
// keeps what was typed.
QString clamp_program_symbol_rate(const QString &text);

// The tuning panel's channel-power bandwidth: 5..36 MHz, rounded, two digits (4 -> 05).
QString clamp_bandwidth(const QString &text);

// A program's bandwidth on Enter: below 1 it becomes 01, above 40 it becomes 40; then rounded,
// two digits (5 -> 05).
QString clamp_program_bandwidth_on_enter(const QString &text);

// A program's bandwidth when its box is left (and when the program is stored): outside 1..40 it
// becomes 36; then rounded, two digits. So 0 is 01 after Enter but 36 after leaving.
QString clamp_program_bandwidth_on_leave(const QString &text);

// The level unit index a unit menu choice stands for: 0 dBuV, 1 dBmV, 2 dBm; anything else (an
// odd reply to the unit query) is taken as 0, dBuV.
int unit_index(int index);

// What a program's level limits subtract from their dBuV bounds in a unit: dBuV 0, dBmV 60,
// dBm 109; any other index (no unit checked) 0. The level range is 20 - offset .. 120 - offset.
int level_offset(int unit);

} // namespace zt7
