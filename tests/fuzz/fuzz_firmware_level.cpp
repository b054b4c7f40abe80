// The firmware level read from the answer to "VER?", and the satellite-locator button it decides.
// Whatever the bytes: the level is a finite number made of the 2nd, 4th and 6th characters alone
// (what stands elsewhere, or after the 6th, never changes it), three digits read as the number
// they write, and the button is left alone below level 300 and follows "PLUS" from there on.

#include "instrument/firmware_rules.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString answer = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    const double level = zt7::firmware_level(answer);
    if (!std::isfinite(level))
        std::abort();

    // The same answer with every other character written over, and cut after the 6th.
    QString masked = answer.left(6);
    for (qsizetype i = 0; i < masked.size(); i += 2)
        masked[i] = u'x';
    if (zt7::firmware_level(masked) != level)
        std::abort();

    const auto digit = [&](qsizetype i) {
        return i < answer.size() && answer[i] >= u'0' && answer[i] <= u'9';
    };
    if (digit(1) && digit(3) && digit(5)) {
        const int written = (answer[1].unicode() - u'0') * 100 + (answer[3].unicode() - u'0') * 10 +
                            (answer[5].unicode() - u'0');
        if (level != double(written))
            std::abort();
    }

    const std::optional<bool> locator = zt7::locator_button_state(answer);
    if (locator.has_value() != (level >= 300))
        std::abort();
    if (locator && *locator != answer.contains(QLatin1String("PLUS")))
        std::abort();
    return 0;
}
