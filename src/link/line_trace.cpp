#include "link/line_trace.h"

namespace zt7 {

// Debug messages are off by default: only an explicit rule switches the trace on.
Q_LOGGING_CATEGORY(lcLink, "zt7.link", QtInfoMsg)

QString trace_text(QStringView text, qsizetype limit)
{
    QString out;
    out.reserve(std::min(text.size(), limit) + 16);
    out += u'"';
    for (qsizetype i = 0; i < text.size() && i < limit; ++i) {
        const char16_t c = text[i].unicode();
        if (c == 13)
            out += QLatin1String("\\r");
        else if (c == 10)
            out += QLatin1String("\\n");
        else if (c == 9)
            out += QLatin1String("\\t");
        else if (c == u'\\')
            out += QLatin1String("\\\\");
        else if (c < 32 || c > 126)
            out += QStringLiteral("\\x%1").arg(int(c), 2, 16, QLatin1Char('0'));
        else
            out += QChar(c);
    }
    out += u'"';
    if (text.size() > limit)
        out += QStringLiteral("... (%1 characters)").arg(text.size());
    return out;
}

} // namespace zt7
