// The answers to "TIME?" and "DATE?" as shown: whatever the bytes, the same length, blanks at the
// 3rd and 6th characters where they exist, every other character as received.

#include "instrument/replies.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString answer = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString shown = zt7::clock_text(answer);
    if (shown.size() != answer.size())
        std::abort();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const bool blanked = i == 2 || i == 5;
        if (blanked ? shown[i] != u' ' : shown[i] != answer[i])
            std::abort();
    }
    return 0;
}
