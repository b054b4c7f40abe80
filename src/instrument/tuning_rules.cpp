/*
 * Brings typed tuning values into range and hands them back as text. The clamps read the text as a
 * number, compare it with their bounds and write a corrected value in the form their entry uses.
 * Frequencies take two steps: frequency_band gives the bounds, then one shared rule applies them
 * for panel and program field, which differ only in the final formatting.
 */
#include "instrument/tuning_rules.h"

#include "link/formats.h"

#include <algorithm>

namespace zt7 {

namespace {

// The bound rule both entries share; the text is replaced only when a rule applies.
QString bound_frequency(const QString &candidate, const FrequencyBand &band)
{
    QString text = candidate;
    // Each check reads the text the one before may have replaced. With the band 920..2150 a typed
    // 0 becomes 920, so the zero rule does not apply; an LO of 2150 gives the band 0..1230, and
    // there a 0 ends as 1230.
    if (text_value(text) < band.lower)
        text = plain_number(band.lower);
    if (text_value(text) > band.upper)
        text = plain_number(band.upper);
    if (text_value(text) == 0)
        text = plain_number(band.upper);
    return text;
}

} // namespace

FrequencyBand frequency_band(bool firstIf, double lo)
{
    if (firstIf)
        return {920, 2150};
    // An LO of 9750 gives 10670..11900; an LO of 5150 gives 3000..4230.
    if (lo >= 7000)
        return {lo + 920, lo + 2150};
    return {lo - 2150, lo - 920};
}

QString clamp_frequency(const QString &candidate, const FrequencyBand &band)
{
    QString text = bound_frequency(candidate, band);
    return format_frequency(text);
}

QString clamp_program_frequency(const QString &candidate, const FrequencyBand &band)
{
    return bound_frequency(candidate, band);
}

QString clamp_oscillator(const QString &text)
{
    QString box = text;
    const double v = text_value(box);
    if (v < 3070)
        box = format_pattern(3070, QStringLiteral("00000"));
    else if (v > 12000)
        box = format_pattern(12000, QStringLiteral("00000"));
    // A value in range is cut, not rounded: "10750.55" leaves "10750." with its point.
    return box.left(6);
}

QString clamp_symbol_rate(const QString &text)
{
    const double v = std::clamp(text_value(text), 1500.0, 45000.0);
    return format_pattern(v, QStringLiteral("00000"));
}

QString clamp_program_symbol_rate(const QString &text)
{
    const double v = text_value(text);
    if (v < 1500)
        return QStringLiteral("1500");
    if (v > 45000)
        return QStringLiteral("45000");
    return text;
}

QString clamp_bandwidth(const QString &text)
{
    const double v = std::clamp(text_value(text), 5.0, 36.0);
    return format_pattern(v, QStringLiteral("00"));
}

QString clamp_program_bandwidth_on_enter(const QString &text)
{
    const double v = std::clamp(text_value(text), 1.0, 40.0);
    return format_pattern(v, QStringLiteral("00"));
}

QString clamp_program_bandwidth_on_leave(const QString &text)
{
    const double v = text_value(text);
    return format_pattern(v < 1 || v > 40 ? 36.0 : v, QStringLiteral("00"));
}

int unit_index(int index)
{
    return index >= 0 && index <= 2 ? index : 0;
}

int level_offset(int unit)
{
    switch (unit) {
    case 1:
        return 60;
    case 2:
        return 109;
    default:
        return 0;
    }
}

} // namespace zt7
