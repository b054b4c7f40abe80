#pragma once
// How numbers are written into instrument commands and read back from texts. Pure functions.

#include <QString>

namespace zt7 {

// The numeric value of a text as read everywhere in the program: leading blanks (spaces, tabs,
// line feeds) skipped, then the longest leading part that reads as a decimal number (sign,
// digits, one point, exponent such as E-05); 0 when the text starts with no number.
// The point is always ".", whatever the system's number settings. The result is always finite:
// a number too small for a double reads as 0, one too large as the largest double with its sign.
double text_value(const QString &text);

// Writes a number with an argument pattern: " 0", " 00", " 00 ", " 0 ", " 00000", "00000",
// " 0000.0", "0000.0", "000", "00" ... Blanks are literal; each "0" before the point is a digit
// position filled with a leading zero; a longer number keeps all its digits; decimals are rounded
// to the pattern (half away from zero) and the point is always ".".
QString format_pattern(double value, const QString &pattern);

// The frequency as the instrument expects it: five whole digits below 900 or above 2150 MHz
// (474 -> 00474), else four whole digits, a point and one decimal (950 -> 0950.0).
// Also writes the result back into its argument.
QString format_frequency(QString &text);

// A number written plainly, as limits and bounds are shown in their boxes: every significant
// digit, no exponent, no trailing zeros, "." as the point (20, -89, 10670.45). Never "inf" or
// "nan": infinity is written as the largest double with its sign, not-a-number as 0.
QString plain_number(double value);

// Blanks removed at both ends (spaces only, as the instrument's texts are trimmed).
QString trim_spaces(const QString &text);

} // namespace zt7
