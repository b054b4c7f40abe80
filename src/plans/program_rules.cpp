/*
 * Brings entered plan texts into the form in which they are stored, without using the database or
 * the link. Numbers out of range are mostly pulled back to a permitted value, while an empty or
 * missing result tells the caller that nothing usable came out. apply_limit_rules() depends on its
 * order: each minimum is settled before its maximum is compared with it.
 */
#include "plans/program_rules.h"

#include "instrument/tuning_rules.h"
#include "link/formats.h"

#include <algorithm>

namespace zt7 {

QString check_prog_num(const QString &text)
{
    // Clamped before formatting, so the result keeps three digits: "7" gives "007", "150" gives
    // "099" and "-3" gives "000".
    const double v = std::clamp(text_value(text), 0.0, 99.0);
    return format_pattern(v, QStringLiteral("000"));
}

QString next_logger_position(const QStringList &positions)
{
    // Starting at 0 makes the first position of an empty list "01". Gaps are not filled: "01" and
    // "07" give "08".
    double highest = 0;
    for (const QString &p : positions)
        highest = std::max(highest, text_value(p));
    const double next = highest + 1;
    // Position 41 is the last one handed out; once it is in use the result is empty.
    if (next > 41)
        return QString();
    return format_pattern(next, QStringLiteral("00"));
}

QString stored_logger_position(const QString &text)
{
    const QString t = trim_spaces(text);
    // isDigit() also accepts digits of other scripts, hence the limit to ASCII. "5" becomes "05";
    // "12" and an empty text stay as they are.
    if (t.size() == 1 && t.at(0).isDigit() && t.at(0).unicode() < 128)
        return QLatin1Char('0') + t;
    return t;
}

std::optional<QString> new_plan_name(const QString &answer)
{
    // Cut before trimming, so leading blanks use up some of the ten characters: three blanks and
    // "ABCDEFGHIJ" give "ABCDEFG".
    const QString name = trim_spaces(answer.left(10)).toUpper();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

bool is_decimal_number(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    // Checks the bounds itself, so the code below may ask about a place past the end.
    const auto isDigitAt = [&](qsizetype at) { return at < t.size() && t[at] >= u'0' && t[at] <= u'9'; };
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    // Counts digits on both sides of the point, so "5." and ".5" pass but "." alone does not.
    int digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (isDigitAt(i)) {
            ++digits;
        } else if (t[i] == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    if (i < t.size() && (t[i] == u'E' || t[i] == u'e')) {
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        // An exponent needs at least one digit: "1E-8" passes, "1E" does not.
        if (!isDigitAt(i))
            return false;
        while (isDigitAt(i))
            ++i;
    }
    // Anything left unread refuses the text: "2O" stops at place 1 of 2.
    return i == t.size();
}

std::optional<LimitTexts> apply_limit_rules(LimitTexts l, int unit)
{
    const double o = level_offset(unit);
    // Reads the text afresh at each use, because an earlier rule may have replaced it.
    const auto v = [](const QString &t) { return text_value(t); };
    const auto number = [](double x) { return plain_number(x); };

    // 1, 2: the level minimum within 20 - O .. 120 - O (above it, one below the top).
    if (v(l.lev_min) < 20 - o)
        l.lev_min = number(20 - o);
    // With O = 0, 130 becomes 119; a smaller maximum is then raised to 120, which is still within
    // range.
    if (v(l.lev_min) > 120 - o)
        l.lev_min = number(119 - o);
    // 3: read strictly, so that "2O" (a letter O) is not taken for 2 and stored as a limit.
    if (!is_decimal_number(l.lev_min))
        return std::nullopt;
    const double levMin = l.lev_min.trimmed().toDouble();
    // With a minimum of 50 and a maximum of 30, the maximum becomes 51. This comes before rule 4,
    // which caps the raised value as well.
    if (levMin > v(l.lev_max))
        l.lev_max = number(levMin + 1);
    // 4
    if (v(l.lev_max) > 120 - o)
        l.lev_max = number(120 - o);
    // 5, 6
    if (v(l.noise_min) < 1)
        l.noise_min = number(1);
    // Too high a value goes back to 1, not to the upper bound: 45 becomes 1.
    if (v(l.noise_min) > 40)
        l.noise_min = number(1);
    if (v(l.noise_min) > v(l.noise_max))
        l.noise_max = number(v(l.noise_min) + 1);
    // 7, 8
    if (v(l.chber_min) < 0)
        l.chber_min = QStringLiteral("1E-8");
    if (v(l.chber_min) > 0.03)
        l.chber_min = QStringLiteral("3E-2");
    if (v(l.chber_min) > v(l.chber_max))
        l.chber_max = number(v(l.chber_min) + 1);
    // 9, 10
    if (v(l.mer_min) < 1)
        l.mer_min = number(1);
    if (v(l.mer_min) > 40)
        l.mer_min = number(1);
    if (v(l.mer_min) > v(l.mer_max))
        l.mer_max = number(v(l.mer_min) + 1);

    // Trimmed last, so that texts no rule replaced lose their outer blanks too.
    for (QString *t : {&l.lev_min, &l.lev_max, &l.noise_min, &l.noise_max, &l.chber_min, &l.chber_max,
                       &l.mer_min, &l.mer_max})
        *t = trim_spaces(*t);
    return l;
}

} // namespace zt7
