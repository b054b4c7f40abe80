#pragma once
// The rules of the Plan Setup window's fields that need no control: the program number, the
// logger positions, the plan name asked for a new plan, and the limits a program is stored
// with. Pure functions over the boxes' texts; the window applies them.

#include <QString>
#include <QStringList>

#include <optional>

namespace zt7 {

// The program number box: below 0 it becomes 0, above 99 it becomes 99, then rounded and
// written with three digits (7 -> 007, 12.6 -> 013, "" -> 000, 150 -> 099).
QString check_prog_num(const QString &text);

// The logger position a new program gets: one above the highest numeric value among the plan's
// positions (0 when none is higher), two digits (01 ... 41); empty when that passes 41.
QString next_logger_position(const QStringList &positions);

// A logger position as it is stored: blanks trimmed, a single digit chosen from the list ("8")
// written with two digits ("08") as new programs get them, so that one position has one text
// and the duplicate check sees it. Anything else is kept as it stands.
QString stored_logger_position(const QString &text);

// The name of a plan to create from the operator's answer: its first 10 characters, blanks
// trimmed, in capitals ("ab cdefghijkl" -> "AB CDEFGHI"). An answer that is empty once trimmed
// counts as Cancel (nullopt).
std::optional<QString> new_plan_name(const QString &answer);

// A text that is a whole decimal number once blanks are trimmed: an optional sign, digits with
// at most one ".", an optional exponent (E or e, optional sign, digits). "." is the point
// whatever the system's number settings. "20", "-40.5", "1E-8" are; "", "-", "2O", "20 dB",
// "1,5" are not.
bool is_decimal_number(const QString &text);

// The eight alarm limit boxes of a program.
struct LimitTexts
{
    QString lev_min, lev_max, noise_min, noise_max, chber_min, chber_max, mer_min, mer_max;
    friend bool operator==(const LimitTexts &, const LimitTexts &) = default;
};

// The store-time limit rules, in their order, each reading the boxes as the rules before it left
// them; unit is the checked level unit (0 dBuV, 1 dBmV, 2 dBm; any other counts as dBuV). The
// level minimum must be a number for rule 3 (is_decimal_number) unless rule 1 or 2 replaced it:
// when it is not, no limit is stored (nullopt). The results are trimmed, as they are stored.
std::optional<LimitTexts> apply_limit_rules(LimitTexts limits, int unit);

} // namespace zt7
