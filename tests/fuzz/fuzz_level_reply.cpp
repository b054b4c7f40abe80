// The level and C/N readers over any answer: a shown level or C/N is a blank-trimmed piece of the
// answer, the range test looks at the mark place only, the attenuator is set again exactly when
// the level lies inside the range and then to the step read or one more, and every value read is
// a finite number. The input is the answer to "ATTEN?", a line feed, and the answer to
// "LEVANL?"; without a line feed the whole input is the level answer on step 3.

#include "instrument/measure_replies.h"
#include "link/formats.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

bool trimmed_piece(const QString &shown, const QString &of)
{
    if (!shown.isEmpty() && (shown.front() == u' ' || shown.back() == u' '))
        return false;
    return of.contains(shown);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype feed = input.indexOf(u'\n');
    const QString atten = feed < 0 ? QStringLiteral("3") : input.left(feed);
    const QString reply = feed < 0 ? input : input.mid(feed + 1);

    const QString level = zt7::level_reading(reply);
    if (!trimmed_piece(level, reply.mid(1)) || !trimmed_piece(zt7::analog_noise_reading(reply), reply))
        std::abort();
    const bool inRange = reply.size() >= 2 && reply[1] == u' ';
    if (zt7::level_in_range(reply) != inRange)
        std::abort();

    const std::optional<double> step = zt7::attenuator_for_level(atten, reply);
    if (step.has_value() != inRange)
        std::abort();
    const double set = zt7::text_value(atten);
    if (step && *step != set && *step != set + 1)
        std::abort();

    if (zt7::analog_cn_reading(reply) != reply.mid(3) ||
        !trimmed_piece(zt7::digital_cn_reading(reply), reply))
        std::abort();
    for (const double v : {zt7::analog_cn_value(reply), zt7::digital_cn_value(reply),
                           zt7::delete_segno(level), step.value_or(0)})
        if (!std::isfinite(v))
            std::abort();
    return 0;
}
