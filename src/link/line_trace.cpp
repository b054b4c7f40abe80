/*
 * Both public overloads run one template; character() turns a QChar or a byte into the same 16-bit
 * code, so decoded text and raw bytes are escaped alike.
 */
#include "link/line_trace.h"

namespace zt7 {

// Debug messages are off by default: only an explicit rule switches the trace on.
Q_LOGGING_CATEGORY(lcLink, "zt7.link", QtInfoMsg)

namespace {

char16_t character(QChar c)
{
    return c.unicode();
}

char16_t character(char c)
{
    // Through uchar because char may be signed: byte 0xE9 would otherwise widen to 0xFFE9 and show
    // as \xffe9 instead of \xe9.
    return char16_t(uchar(c));
}

template <typename View> QString traced(View text, qsizetype limit)
{
    QString out;
    out.reserve(std::min(text.size(), limit) + 16);
    out += u'"';
    // The limit counts characters read, not written: an escape such as \x1b adds four to the
    // output but one to the count.
    for (qsizetype i = 0; i < text.size() && i < limit; ++i) {
        const char16_t c = character(text[i]);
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

} // namespace

QString trace_text(QStringView text, qsizetype limit)
{
    return traced(text, limit);
}

QString trace_text(QByteArrayView bytes, qsizetype limit)
{
    return traced(bytes, limit);
}

} // namespace zt7
