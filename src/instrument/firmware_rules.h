#pragma once
// What the port window reads from the instrument's firmware answer to "VER?".

#include "link/formats.h"

#include <QString>

#include <optional>

namespace zt7 {

// The firmware level: the 2nd, 4th and 6th characters of the answer joined and read as a
// number ("V3.0.0 ZT7 PLUS" -> "300" -> 300). Missing characters count as empty.
inline double firmware_level(const QString &answer)
{
    QString digits;
    for (const qsizetype i : {1, 3, 5}) {
        if (i < answer.size())
            digits += answer[i];
    }
    return text_value(digits);
}

// Whether the satellite-locator button is to be enabled, disabled, or left as it is (no value):
// from level 300 on, only the models whose answer says "PLUS" have the locator.
inline std::optional<bool> locator_button_state(const QString &answer)
{
    if (firmware_level(answer) < 300)
        return std::nullopt;
    return answer.contains(QLatin1String("PLUS"), Qt::CaseSensitive);
}

// The firmware answer as the frame's caption and the report show it: control characters as
// blanks, and an answer longer than any model's ("V3.0.0 ZT7 PLUS") cut to firmware_shown_limit
// characters ending in "...", so that a babbling instrument cannot grow the caption without end
// (a port choice appends the answer every time). The rules above read the whole answer.
inline constexpr qsizetype firmware_shown_limit = 64;

inline QString firmware_shown(const QString &answer)
{
    QString shown = answer.size() > firmware_shown_limit
                        ? answer.left(firmware_shown_limit - 3) + QStringLiteral("...")
                        : answer;
    for (QChar &c : shown)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return shown;
}

} // namespace zt7
