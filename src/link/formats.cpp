#include "link/formats.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace zt7 {

namespace {

// The blanks skipped before a number. A CR is not one: a number behind a line end is not read.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Adds one to the last digit of a digit string, carrying to the left ("0999" -> "1000",
// "99" -> "100").
std::string incremented(std::string digits)
{
    for (auto i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    return '1' + digits;
}

} // namespace

double text_value(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;

    // The longest leading part of the form [sign] digits [. digits] [E [sign] digits] with at
    // least one mantissa digit; an exponent mark without digits after it is not part of it.
    std::string number;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            number += '-';
        ++i;
    }
    // Where the first significant digit stands, as a power of ten, to tell an overflow from an
    // underflow when the number is beyond a double: "0.05" gives -2, "123" gives 2.
    int mantissaDigits = 0;
    int wholeDigits = 0;
    int leadingZeros = 0;
    bool significant = false;
    const auto takeDigit = [&](QChar c) {
        number += char(c.unicode());
        ++mantissaDigits;
        if (c != u'0')
            significant = true;
        else if (!significant)
            ++leadingZeros;
    };
    while (i < n && isDigit(text[i])) {
        takeDigit(text[i]);
        ++wholeDigits;
        ++i;
    }
    if (i < n && text[i] == u'.') {
        number += '.';
        ++i;
        while (i < n && isDigit(text[i])) {
            takeDigit(text[i]);
            ++i;
        }
    }
    if (mantissaDigits == 0)
        return 0.0;
    long long exponentValue = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        std::string exponent = "e";
        bool negativeExponent = false;
        if (j < n && (text[j] == u'+' || text[j] == u'-')) {
            negativeExponent = text[j] == u'-';
            exponent += char(text[j].unicode());
            ++j;
        }
        const qsizetype firstDigit = j;
        while (j < n && isDigit(text[j])) {
            exponent += char(text[j].unicode());
            // Saturates far beyond any double's range, so a thousand-digit exponent is still
            // only "very large".
            if (exponentValue < 1000000)
                exponentValue = exponentValue * 10 + (text[j].unicode() - u'0');
            ++j;
        }
        if (j > firstDigit) {
            number += exponent;
            if (negativeExponent)
                exponentValue = -exponentValue;
        } else {
            exponentValue = 0;
        }
    }

    // from_chars reads the C notation whatever the process locale says.
    double value = 0.0;
    const char *first = number.data();
    const char *last = first + number.size();
    const auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small for a double reads as 0; too large as the largest double with its sign, so a
        // range rule that clamps the value still has a number to compare.
        const long long magnitude = (wholeDigits - 1 - leadingZeros) + exponentValue;
        if (magnitude < 0)
            return 0.0;
        const double largest = std::numeric_limits<double>::max();
        return number.front() == '-' ? -largest : largest;
    }
    return result.ec == std::errc() ? value : 0.0;
}

QString format_pattern(double value, const QString &pattern)
{
    // The pattern is literal text, then the number's positions ("0" digits and one "."), then
    // literal text again: " 00 " is a blank, two digit positions and a blank.
    qsizetype begin = 0;
    while (begin < pattern.size() && pattern[begin] != u'0' && pattern[begin] != u'.')
        ++begin;
    qsizetype end = begin;
    while (end < pattern.size() && (pattern[end] == u'0' || pattern[end] == u'.'))
        ++end;
    const QString body = pattern.mid(begin, end - begin);
    const qsizetype point = body.indexOf(u'.');
    const int wholeDigits = int(point < 0 ? body.size() : point);
    const int decimals = int(point < 0 ? 0 : body.size() - point - 1);

    if (!std::isfinite(value))
        value = 0.0;
    const bool negative = value < 0;

    // Round in decimal on the shortest text that reads back as the value, so 1.15 rounds to 1.2
    // as it is written, not to the binary neighbour just below it.
    char buffer[400];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    const std::string plain(buffer, written.ptr);
    const auto dot = plain.find('.');
    std::string whole = dot == std::string::npos ? plain : plain.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : plain.substr(dot + 1);

    if (int(fraction.size()) > decimals) {
        const bool up = fraction[decimals] >= '5'; // half away from zero
        fraction.resize(decimals);
        if (up) {
            const std::string digits = incremented(whole + fraction);
            whole = digits.substr(0, digits.size() - decimals);
            fraction = digits.substr(digits.size() - decimals);
        }
    } else {
        fraction.append(decimals - fraction.size(), '0');
    }

    if (whole == "0" && wholeDigits == 0)
        whole.clear();
    if (int(whole.size()) < wholeDigits)
        whole.insert(0, wholeDigits - whole.size(), '0');

    const bool zero = (whole + fraction).find_first_not_of('0') == std::string::npos;
    QString number = QString::fromLatin1(whole);
    if (decimals > 0)
        number += u'.' + QString::fromLatin1(fraction);
    if (negative && !zero)
        number.prepend(u'-');
    return pattern.left(begin) + number + pattern.mid(end);
}

QString format_frequency(QString &text)
{
    const double v = text_value(text);
    // Inside the first IF band (900 to 2150 MHz) the instrument takes a tenth of a MHz; outside
    // it a whole number of five digits. format_pattern always writes the point as ".".
    if (v < 900.0 || v > 2150.0)
        text = format_pattern(v, QStringLiteral("00000"));
    else
        text = format_pattern(v, QStringLiteral("0000.0"));
    return text;
}

QString plain_number(double value)
{
    // What is written here is read back with text_value, which never gives more than the
    // largest double and never gives "nan": the writer keeps to the same range.
    if (std::isnan(value))
        value = 0.0;
    else if (std::isinf(value))
        value = value < 0 ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    // QString::number never uses the system's number settings.
    QString text = QString::number(value, 'f', 10);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString trim_spaces(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    return text.mid(first, last - first);
}

} // namespace zt7
