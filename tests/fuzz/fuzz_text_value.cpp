// The numeric value of a text: read from every box, label and answer. Whatever the bytes, it
// returns a finite number (too small a number reads as 0, too large as the largest double),
// never reads past the text, and gives 0 for a text that does not start with a number.

#include "link/formats.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    const double value = zt7::text_value(text);
    // An infinity would pass every upper bound and fail every limit; a nan compares false with
    // everything, so no range rule would catch it.
    if (!std::isfinite(value))
        std::abort();

    // A number starts, after spaces, tabs and line feeds, with a sign, a digit or a point.
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n'))
        ++i;
    const bool mayStartANumber = i < text.size() && (text[i] == u'+' || text[i] == u'-' || text[i] == u'.' ||
                                                     (text[i] >= u'0' && text[i] <= u'9'));
    if (!mayStartANumber && value != 0.0)
        std::abort();
    return 0;
}
