// The satellite names answered to "ASLNAME?": whatever the bytes, at most 20 names, each trimmed
// of blanks, no longer than ten characters and taken from the answer; only the 20th may hold a
// line end.

#include "instrument/replies.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString answer = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList names = zt7::satellite_names(answer);
    if (names.size() > 20 || (answer.isEmpty() && !names.isEmpty()))
        std::abort();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names[i];
        if (name.startsWith(u' ') || name.endsWith(u' ') || !answer.contains(name) || name.size() > 10)
            std::abort();
        if (i < 19 && name.contains(u'\r'))
            std::abort();
    }
    return 0;
}
