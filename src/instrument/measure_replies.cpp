/*
 * Cuts fixed places or keyed fields out of the instrument's answers and turns them into label
 * texts or numbers. Numbers go through text_value, and no state is kept between calls. A missing
 * key throws PassFailure, while a short answer just gives empty pieces, as QString::mid does past
 * the end.
 */
#include "instrument/measure_replies.h"

#include "link/formats.h"

namespace zt7 {

QString delete_cr(const QString &cosa, const QString &dove)
{
    const qsizetype p = dove.indexOf(cosa);
    if (p < 0)
        throw PassFailure(QStringLiteral("no \"%1\" in the reply").arg(cosa).toStdString());
    const qsizetype start = p + cosa.size();
    // The CR is looked for from the key itself, as the instrument's keys contain none.
    const qsizetype end = dove.indexOf(QChar(13), p);
    if (end < 0)
        return dove.mid(start);
    // The floor of 0 matters for a key that itself holds a CR: end then lies before start, and a
    // negative length would make mid return the whole rest.
    return dove.mid(start, qMax<qsizetype>(0, end - start));
}

QString level_reading(const QString &reply)
{
    return trim_spaces(reply.mid(1));
}

bool level_in_range(const QString &reply)
{
    return reply.mid(1, 1) == QLatin1String(" ");
}

std::optional<double> attenuator_for_level(const QString &atten, const QString &reply)
{
    if (!level_in_range(reply))
        return std::nullopt;
    // With step 3 the limit is 90: a level of 92.5 gives 4, exactly 90 keeps 3.
    const double step = text_value(atten);
    const double level = text_value(reply.mid(2));
    return level > step * 10 + 60 ? step + 1 : step;
}

QString analog_noise_reading(const QString &reply)
{
    return trim_spaces(reply);
}

QString analog_cn_reading(const QString &reply)
{
    return reply.mid(3);
}

double analog_cn_value(const QString &reply)
{
    return text_value(analog_cn_reading(reply));
}

QString digital_cn_reading(const QString &reply)
{
    return trim_spaces(reply);
}

double digital_cn_value(const QString &reply)
{
    return text_value(reply.mid(1));
}

double delete_segno(const QString &parola)
{
    if (parola.startsWith(QLatin1Char('<')) || parola.startsWith(QLatin1Char('>')))
        return text_value(parola.mid(1));
    return text_value(parola);
}

} // namespace zt7
