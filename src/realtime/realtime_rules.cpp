#include "realtime/realtime_rules.h"

#include "link/formats.h"

#include <algorithm>

namespace zt7::rt {

FrequencyBand frequency_band(bool firstIf, double lo)
{
    if (firstIf)
        return {920, 2150};
    if (lo >= 7000)
        return {lo + 920, lo + 2150};
    return {lo - 2150, lo - 920};
}

QString clamp_frequency(const QString &candidate, const FrequencyBand &band)
{
    QString text = candidate;
    if (text_value(text) < band.lower)
        text = plain_number(band.lower);
    if (text_value(text) > band.upper)
        text = plain_number(band.upper);
    if (text_value(text) == 0)
        text = plain_number(band.upper);
    return format_frequency(text);
}

QString clamp_oscillator(const QString &text)
{
    QString box = text;
    const double v = text_value(box);
    if (v < 3070)
        box = format_pattern(3070, QStringLiteral("00000"));
    else if (v > 12000)
        box = format_pattern(12000, QStringLiteral("00000"));
    return box.left(6);
}

QString clamp_symbol_rate(const QString &text)
{
    const double v = std::clamp(text_value(text), 1500.0, 45000.0);
    return format_pattern(v, QStringLiteral("00000"));
}

QString clamp_bandwidth(const QString &text)
{
    const double v = std::clamp(text_value(text), 5.0, 36.0);
    return format_pattern(v, QStringLiteral("00"));
}

QString clamp_position(const QString &text)
{
    const double v = std::clamp(text_value(text), 1.0, 99.0);
    return format_pattern(v, QStringLiteral("00"));
}

int unit_index(int index)
{
    return index >= 0 && index <= 2 ? index : 0;
}

QString positioner_command(int button, const QString &boxText, bool sBoxActive)
{
    const QString word = QStringLiteral("DISEQCMOT");
    switch (button) {
    case 6:
    case 7:
        return word + format_pattern(button, QStringLiteral(" 00")) + boxText;
    case 8:
    case 9:
        return word + format_pattern(button, QStringLiteral(" 00 ")) + boxText +
               (sBoxActive ? QStringLiteral(" 01") : QStringLiteral(" 00"));
    default:
        return word + format_pattern(button, QStringLiteral(" 00"));
    }
}

} // namespace zt7::rt
