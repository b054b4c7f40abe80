/*
 * Reads the settings text field by field from left to right and gives up at the first field that
 * does not fit. The struct stays local until the last field is accepted, so a caller gets four
 * checked values or none. Baud and data bits go through one strict digit reader, while parity and
 * stop bits must match fixed texts.
 */
#include "link/line_settings.h"

#include <QStringList>

#include <limits>

namespace zt7 {

namespace {

// A whole number of decimal digits only: no sign, no point, no blank inside.
std::optional<int> wholeNumber(const QString &field)
{
    if (field.isEmpty())
        return std::nullopt;
    long long value = 0;
    for (const QChar c : field) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        // Checked after each digit, so the next multiplication by ten cannot overflow long long:
        // 2147483648 is refused at its last digit, however many more follow.
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return int(value);
}

} // namespace

std::optional<LineSettings> parse_line_settings(const QString &text)
{
    // Empty fields are kept by the split, so "38400,,8,2" still counts four and fails at the
    // parity.
    const QStringList fields = text.split(u',');
    if (fields.size() != 4)
        return std::nullopt;

    LineSettings settings;
    const std::optional<int> baud = wholeNumber(fields[0].trimmed());
    if (!baud || *baud == 0)
        return std::nullopt;
    settings.baud = *baud;

    const QString parity = fields[1].trimmed().toLower();
    if (parity == QLatin1String("n"))
        settings.parity = LineSettings::Parity::None;
    else if (parity == QLatin1String("e"))
        settings.parity = LineSettings::Parity::Even;
    else if (parity == QLatin1String("o"))
        settings.parity = LineSettings::Parity::Odd;
    else if (parity == QLatin1String("m"))
        settings.parity = LineSettings::Parity::Mark;
    else if (parity == QLatin1String("s"))
        settings.parity = LineSettings::Parity::Space;
    else
        return std::nullopt;

    const std::optional<int> bits = wholeNumber(fields[2].trimmed());
    if (!bits || *bits < 5 || *bits > 8)
        return std::nullopt;
    settings.dataBits = *bits;

    const QString stop = fields[3].trimmed();
    if (stop == QLatin1String("1"))
        settings.stopBits = LineSettings::StopBits::One;
    else if (stop == QLatin1String("1.5"))
        settings.stopBits = LineSettings::StopBits::OneAndHalf;
    else if (stop == QLatin1String("2"))
        settings.stopBits = LineSettings::StopBits::Two;
    else
        return std::nullopt;
    return settings;
}

} // namespace zt7
