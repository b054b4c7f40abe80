// A slot's block in the answer to "MASTERCOPY 6?". The input's first line is taken as the header
// asked for and the rest as the table; the header of slot 1 is asked for too. Whatever the
// bytes, a block found stands in the table right after its header line, ends with its own end
// record and holds no other slot's header line.

#include "instrument/replies.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void check(const QString &master, const QString &header)
{
    const std::optional<QString> block = zt7::satellite_block(master, header);
    if (!block)
        return;
    if (!block->endsWith(QLatin1String(zt7::satellite_end_record)))
        std::abort();
    if (!master.contains(header + QLatin1Char('\r') + *block) &&
        !master.contains(header + QLatin1String("\r\n") + *block))
        std::abort();
    // Its lines, as the reader splits them (an LF right after a CR belongs to the line end): no
    // other slot's header line, and the end record only as the last line.
    const QStringList pieces = block->split(u'\r');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString line = i > 0 && pieces[i].startsWith(u'\n') ? pieces[i].mid(1) : pieces[i];
        if (line.startsWith(QLatin1String("S0")))
            std::abort();
        if (i + 1 < pieces.size() && line == QLatin1String(zt7::satellite_end_record))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cr = input.indexOf(u'\r');
    if (cr >= 0)
        check(input.mid(cr + 1), input.left(cr));
    check(input, QStringLiteral("S00A000041534C2030303164"));
    return 0;
}
