// The number writers of the commands and boxes: format_pattern and plain_number, fed with a
// number as the program has it, either read from a typed or received text or taken as stored
// (eight raw bytes of a double, so infinities, nans and subnormals come too).
//
// Input: byte 0 picks the pattern, byte 1 says whether the rest is a text (even) or a stored
// double (odd). A result must keep the pattern's literal text, have only digits, one leading
// minus and the point where the pattern has one, never say "inf" or "nan", and read back as the
// value within the pattern's rounding.

#include "link/formats.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

// Every pattern the program writes numbers with.
const char *const kPatterns[] = {" 0",      " 00",    " 00 ", " 0 ", " 00000", "00000",
                                 " 0000.0", "0000.0", "000",  "00",  "0.0"};

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The shape of a written number: [-] digits [. digits], with at least `whole` digits before the
// point and exactly `decimals` after it (no point when there are none).
bool wellFormed(const QString &number, int whole, int decimals)
{
    qsizetype i = 0;
    if (i < number.size() && number[i] == u'-')
        ++i;
    const qsizetype firstDigit = i;
    while (i < number.size() && isDigit(number[i]))
        ++i;
    if (i - firstDigit < std::max(whole, 1))
        return false;
    if (decimals == 0)
        return i == number.size();
    if (i >= number.size() || number[i] != u'.')
        return false;
    ++i;
    const qsizetype firstDecimal = i;
    while (i < number.size() && isDigit(number[i]))
        ++i;
    return i == number.size() && i - firstDecimal == decimals;
}

// How far a written value may stand from the value: half the last place kept, and the few units
// of the last bit that reading a decimal text back costs.
bool readsBackAs(double written, double value, double halfPlace)
{
    const double slack = halfPlace * 1.000001 + std::fabs(value) * 4 * std::numeric_limits<double>::epsilon();
    return std::fabs(written - value) <= slack;
}

void checkPattern(double value, const QString &pattern)
{
    const qsizetype begin = pattern.indexOf(u'0');
    qsizetype end = begin;
    while (end < pattern.size() && (pattern[end] == u'0' || pattern[end] == u'.'))
        ++end;
    const QString body = pattern.mid(begin, end - begin);
    const qsizetype point = body.indexOf(u'.');
    const int whole = int(point < 0 ? body.size() : point);
    const int decimals = int(point < 0 ? 0 : body.size() - point - 1);

    const QString written = zt7::format_pattern(value, pattern);
    const QString suffix = pattern.mid(end);
    if (!written.startsWith(pattern.left(begin)) || !written.endsWith(suffix))
        std::abort();
    const QString number = written.mid(begin, written.size() - begin - suffix.size());
    if (!wellFormed(number, whole, decimals))
        std::abort();
    // What cannot be written as a number is written as 0.
    const double expected = std::isfinite(value) ? value : 0.0;
    if (!readsBackAs(zt7::text_value(number), expected, 0.5 * std::pow(10.0, -decimals)))
        std::abort();
}

void checkPlain(double value)
{
    const QString written = zt7::plain_number(value);
    qsizetype i = 0;
    if (i < written.size() && written[i] == u'-')
        ++i;
    const qsizetype firstDigit = i;
    while (i < written.size() && isDigit(written[i]))
        ++i;
    if (i == firstDigit)
        std::abort();
    if (i < written.size()) {
        // A point with at least one decimal after it, none of them a trailing zero.
        if (written[i] != u'.' || i + 1 == written.size() || written.endsWith(u'0'))
            std::abort();
        for (++i; i < written.size(); ++i) {
            if (!isDigit(written[i]))
                std::abort();
        }
    }
    if (written == QLatin1String("-0"))
        std::abort();
    // Infinities are written as the largest double, a nan as 0; ten decimals are kept.
    const double largest = std::numeric_limits<double>::max();
    const double expected = std::isnan(value)   ? 0.0
                            : std::isinf(value) ? std::copysign(largest, value)
                                                : value;
    if (!readsBackAs(zt7::text_value(written), expected, 0.5e-10))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QString pattern = QString::fromLatin1(kPatterns[data[0] % std::size(kPatterns)]);
    double value = 0.0;
    if (data[1] % 2 == 0) {
        value = zt7::text_value(
            QString::fromLatin1(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2)));
    } else {
        unsigned char bytes[sizeof(double)] = {};
        std::memcpy(bytes, data + 2, std::min(size - 2, sizeof bytes));
        std::memcpy(&value, bytes, sizeof value);
    }
    checkPattern(value, pattern);
    checkPlain(value);
    return 0;
}
