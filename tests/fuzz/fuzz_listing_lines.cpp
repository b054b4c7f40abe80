// The listing's line reader: the temporary file and the .dwl files are read back through it.
// Whatever the bytes, no line holds a CR, the lines joined by CR give the text back with each
// CR LF taken as one CR and without a last line end, showing them and reading that again gives
// the same lines, the box never takes more than its room, and the bytes come back unchanged.

#include "logger/logger_rules.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = zt7::file_text(bytes);
    if (text.size() != bytes.size() || zt7::temp_file_bytes(text) != bytes + "\r\n")
        std::abort();

    const QStringList lines = zt7::listing_lines(text);
    for (const QString &line : lines) {
        if (line.contains(QChar(13)))
            std::abort();
    }

    QString normalised;
    for (qsizetype i = 0; i < text.size(); ++i) {
        normalised += text.at(i);
        if (text.at(i) == QChar(13) && i + 1 < text.size() && text.at(i + 1) == QChar(10))
            ++i;
    }
    if (normalised.endsWith(QChar(13)))
        normalised.chop(1);
    if (lines.join(QChar(13)) != normalised)
        std::abort();

    const QString shown = zt7::listing_text(lines);
    if (zt7::listing_lines(shown) != lines)
        std::abort();

    const qsizetype room = size > 0 ? qsizetype(data[0]) * 3 : 0;
    const zt7::FittedListing fitted = zt7::fit_listing(lines, room);
    if (fitted.text.size() > room || !shown.startsWith(fitted.text) ||
        fitted.complete != (fitted.text == shown))
        std::abort();
    return 0;
}
