// The log-file reader over any file contents: lines split at CR, LF or CR LF, decoded as UTF-8 or
// Latin-1, then rows split at TABs. Never more lines than asked for; every row exactly eleven
// cells of at most 256 characters without TAB, CR or LF; a complete reading takes every line.

#include "core/text_files.h"
#include "engine/measure_rules.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype limit = size > 0 ? 1 + data[0] % 16 : 4;
    const zt7::TextLines text = zt7::split_text_lines(bytes, limit);
    if (text.lines.size() > limit || (text.more && text.lines.size() != limit))
        std::abort();
    if (bytes.isEmpty() && (!text.lines.isEmpty() || text.more))
        std::abort();
    // A replacement mark only where the file itself holds one (its UTF-8 bytes EF BF BD).
    const bool fileHasMark = bytes.contains("\xef\xbf\xbd");
    for (const QString &line : text.lines)
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')) ||
            (!fileHasMark && line.contains(QChar(0xfffd))))
            std::abort();
    bool whole = false;
    const QVector<QStringList> rows = zt7::log_rows(text.lines, &whole);
    if (rows.size() > text.lines.size() || (whole && rows.size() != text.lines.size()))
        std::abort();
    for (const QStringList &row : rows) {
        if (row.size() != zt7::page_columns)
            std::abort();
        for (const QString &cell : row)
            if (cell.size() > zt7::cell_limit || cell.contains(QLatin1Char('\t')))
                std::abort();
    }
    return 0;
}
