// The in-place patch of the instrument's satellite table after a block was written, and the
// S-record line check. The input's first NUL byte (or its middle, when it has none) splits it
// into the block sent and the table. Whatever the bytes: a patch keeps the table's length,
// leaves everything outside the slot's block as it was, and reads back, through the block
// reader, as exactly the block sent.

#include "instrument/replies.h"
#include "jobs/asl_rules.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    qsizetype cut = bytes.indexOf('\0');
    const qsizetype skip = cut < 0 ? 0 : 1;
    if (cut < 0)
        cut = bytes.size() / 2;
    const QString quale = QString::fromLatin1(bytes.left(cut));
    const QString master = QString::fromLatin1(bytes.mid(cut + skip));

    for (const QString &line : quale.split(u'\r'))
        (void)zt7::srecord_line_ok(line);

    const std::optional<QString> patched = zt7::patch_asl_master(master, quale);
    if (!patched)
        return 0;
    if (patched->size() != master.size())
        std::abort();
    const qsizetype headerEnd = quale.indexOf(u'\r');
    if (headerEnd <= 0)
        std::abort();
    const QString header = quale.left(headerEnd);
    if (zt7::satellite_block(*patched, header) != quale.mid(headerEnd + 1))
        std::abort();
    // Only the slot's own characters changed: the first and last difference lie within one
    // stretch as long as the block sent.
    qsizetype first = 0;
    while (first < master.size() && master[first] == (*patched)[first])
        ++first;
    qsizetype last = master.size() - 1;
    while (last >= first && master[last] == (*patched)[last])
        --last;
    if (last >= first && last - first + 1 > quale.size())
        std::abort();
    return 0;
}
