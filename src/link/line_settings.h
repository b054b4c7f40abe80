#pragma once
// The serial line settings as the program names them, "38400,n,8,2": baud, parity letter,
// data bits, stop bits. Read by a pure function into a plain struct that the port adapter
// applies, so what reaches the line is checked without a port.

#include <QString>

#include <optional>

namespace zt7 {

struct LineSettings
{
    enum class Parity { None, Even, Odd, Mark, Space };
    enum class StopBits { One, OneAndHalf, Two };

    int baud = 38400;
    Parity parity = Parity::None;
    int dataBits = 8;
    StopBits stopBits = StopBits::Two;

    friend bool operator==(const LineSettings &, const LineSettings &) = default;
};

// Reads "baud,parity,data bits,stop bits": a positive whole baud rate, a parity letter of
// n, e, o, m or s (either case), 5 to 8 data bits, and 1, 1.5 or 2 stop bits; blanks around a
// field are allowed. Anything else, a field missing or one too many, gives no settings at all:
// a line opened half on the old settings would talk to the instrument in the wrong framing.
std::optional<LineSettings> parse_line_settings(const QString &text);

} // namespace zt7
