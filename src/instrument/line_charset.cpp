/*
 * Finds the first UTF-16 unit of a text that does not fit in one byte and words the character
 * there for a message; the index from the first function serves as `at` for the second.
 */
#include "instrument/line_charset.h"

namespace zt7 {

std::optional<qsizetype> first_uncarried(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() > 0xFF)
            return i;
    }
    return std::nullopt;
}

QString character_named(QStringView text, qsizetype at)
{
    if (at < 0 || at >= text.size())
        return QString();
    const QChar c = text[at];
    char32_t code = c.unicode();
    qsizetype units = 1;
    // The pair is looked for forwards only, so `at` on the low half gives just that half's code.
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
        code = QChar::surrogateToUcs4(c, text[at + 1]);
        units = 2;
    }
    const QString codeText = QStringLiteral("U+%1").arg(qulonglong(code), 4, 16, QLatin1Char('0')).toUpper();
    if (c.isSurrogate() && units == 1)
        return codeText;
    return QStringLiteral("\"%1\" (%2)").arg(text.mid(at, units).toString(), codeText);
}

} // namespace zt7
