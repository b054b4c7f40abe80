// The listing's line index: downloads and .dwl files are shown through it. Whatever the bytes, no
// line holds a CR, the lines joined by CR give the bytes back with each CR LF taken as one CR and
// without a last line end, the box's text reads back as the same lines, the box never takes more
// than its room and takes whole lines only, and a shown line is the line's bytes with LF as "␊",
// cut at the view's room.

#include "jobs/listing.h"
#include "jobs/logger_rules.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (zt7::temp_file_bytes(QString::fromLatin1(bytes)) != bytes + "\r\n")
        std::abort();

    bool complete = false;
    const zt7::Listing listing = zt7::Listing::fromBytes(bytes, bytes.size() * 2 + 2, &complete);
    if (!complete)
        std::abort();
    QByteArray joined;
    qsizetype longest = 0;
    for (qsizetype i = 0; i < listing.lineCount(); ++i) {
        const QByteArrayView line = listing.line(i);
        if (line.contains('\r'))
            std::abort();
        if (i > 0)
            joined += '\r';
        joined += line;
        longest = qMax(longest, line.size());

        const QString shown = zt7::shown_line(line);
        if (shown.size() != line.size() || shown.contains(QChar(10)))
            std::abort();
        for (qsizetype k = 0; k < line.size(); ++k) {
            const char16_t expected = line.at(k) == '\n' ? char16_t(0x240A) : char16_t(uchar(line.at(k)));
            if (shown.at(k).unicode() != expected)
                std::abort();
        }
        const qsizetype room = size > 0 ? qsizetype(data[0] % 8) : 0;
        const QString cut = zt7::shown_line_cut(line, room);
        if (line.size() <= room ? cut != shown : cut != shown.left(room) + QChar(0x2026))
            std::abort();
    }
    if (listing.longestLine() != longest)
        std::abort();

    QByteArray normalised;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        normalised += bytes.at(i);
        if (bytes.at(i) == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
            ++i;
    }
    if (normalised.endsWith('\r'))
        normalised.chop(1);
    if (joined != normalised)
        std::abort();

    const QString shown = listing.text();
    if (shown.size() != listing.textSize() || listing.dwlBytes() != shown.toLatin1() + "\r\n")
        std::abort();
    const zt7::Listing again = zt7::Listing::fromBytes(shown.toLatin1(), shown.size());
    if (again.lineCount() != listing.lineCount())
        std::abort();
    for (qsizetype i = 0; i < listing.lineCount(); ++i)
        if (again.line(i) != listing.line(i))
            std::abort();

    const qsizetype room = size > 0 ? qsizetype(data[0]) * 3 : 0;
    const zt7::Listing fitted = zt7::Listing::fromBytes(bytes, room, &complete);
    if (fitted.textSize() > room || !shown.startsWith(fitted.text()) ||
        complete != (fitted.textSize() == listing.textSize()))
        std::abort();
    return 0;
}
