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
    return dove.mid(start, qMax<qsizetype>(0, end - start));
}

double delete_segno(const QString &parola)
{
    if (parola.startsWith(QLatin1Char('<')) || parola.startsWith(QLatin1Char('>')))
        return text_value(parola.mid(1));
    return text_value(parola);
}

} // namespace zt7
