#pragma once
// The Configuration window's exchanges, without the window: the instrument's time and date
// ("TIME?" then "DATE?"), and its logo (checked, sent, read back). The window and the
// command-line program both run these, so both send the same commands and refuse the same logos.

#include <QString>

#include <optional>

namespace zt7 {

class Modulo1;

// The time and the date as the window shows them (clock_shown). read is false when either
// answer did not arrive; the date is not asked when the time did not come.
struct ClockReading
{
    bool read = false;
    QString time;
    QString date;
};
ClockReading read_clock(Modulo1 &link);

// A logo as it would be sent: the first line of what was typed, blanks trimmed, and whether the
// instrument can be given it.
struct LogoToSend
{
    enum class Check {
        Ok,
        HoldsError, // "ERROR" in it would make every later answer read as a refusal
        NotCarried, // a character the line cannot carry, at `at`
    };
    QString firstLine; // the first line as typed, before trimming
    QString logo;
    Check check = Check::Ok;
    qsizetype at = 0;
};
LogoToSend logo_to_send_of(const QString &typed);

// "LOGO?": the logo the instrument holds; nullopt when the answer did not arrive.
std::optional<QString> read_logo(Modulo1 &link);
// "LOGO " + logo, then the logo read back; nullopt when either exchange did not take place.
std::optional<QString> write_logo(Modulo1 &link, const QString &logo);

} // namespace zt7
