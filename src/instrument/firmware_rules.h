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

} // namespace zt7
