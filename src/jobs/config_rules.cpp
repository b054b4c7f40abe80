/*
 * Reduces the logo box to one line fit for sending and bounds clock answers for display.
 * logo_to_send() builds on logo_first_line(); logo_sendable() is a separate test that it does not
 * make.
 */
#include "jobs/config_rules.h"

#include "instrument/replies.h"

namespace zt7 {

QString logo_first_line(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == 13 || c == 10 || c == 0x2029 || c == 0x2028)
            return text.left(i);
    }
    return text;
}

QString logo_to_send(const QString &boxText)
{
    const QString line = logo_first_line(boxText);
    qsizetype first = 0;
    qsizetype last = line.size();
    // On an all-blank line first reaches last, so the second loop is skipped and mid() returns an
    // empty string.
    while (first < last && line.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && line.at(last - 1) == QLatin1Char(' '))
        --last;
    return line.mid(first, last - first);
}

bool logo_sendable(const QString &logo)
{
    return !logo.contains(QLatin1String("ERROR"));
}

QString clock_shown(const QString &answer)
{
    if (answer.size() <= clock_shown_limit)
        return clock_text(answer);
    // A 40-character answer passes its first 29 characters to clock_text(); the dots follow.
    return clock_text(answer.left(clock_shown_limit - 3)) + QStringLiteral("...");
}

} // namespace zt7
