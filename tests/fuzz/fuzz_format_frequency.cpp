// The frequency as it is sent after "FREQ": from whatever text the frequency box or a stored
// program holds. Inside the first IF band (900 to 2150 MHz) it is four whole digits, a point and
// one decimal; outside it at least five whole digits; always written back into its argument,
// never "inf" or "nan", and reading back as the typed value within its rounding.

#include "link/formats.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString typed = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    QString box = typed;
    const QString written = zt7::format_frequency(box);
    if (box != written)
        std::abort();

    const double value = zt7::text_value(typed);
    const bool inBand = value >= 900.0 && value <= 2150.0;
    if (inBand) {
        if (written.size() != 6 || written[4] != u'.')
            std::abort();
        for (qsizetype i = 0; i < written.size(); ++i) {
            if (i != 4 && !isDigit(written[i]))
                std::abort();
        }
    } else {
        qsizetype i = written.startsWith(u'-') ? 1 : 0;
        if (written.size() - i < 5)
            std::abort();
        for (; i < written.size(); ++i) {
            if (!isDigit(written[i]))
                std::abort();
        }
    }

    const double halfPlace = inBand ? 0.05 : 0.5;
    const double slack = halfPlace * 1.000001 + std::fabs(value) * 4 * std::numeric_limits<double>::epsilon();
    if (std::fabs(zt7::text_value(written) - value) > slack)
        std::abort();
    return 0;
}
