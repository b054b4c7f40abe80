// The numeric value of a text: read from every box, label and answer. Whatever the bytes, it
// returns a finite number and never reads past the text.

#include "link/formats.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    const double value = zt7::text_value(text);
    if (std::isnan(value))
        std::abort();
    return 0;
}
