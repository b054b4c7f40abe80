// The data-logger table answered to "DATAPROGRAM?": whatever the bytes, every entry read comes
// from one line of the answer (its two-character fields, as they stand), and there are never
// more entries than lines, nor than the table's positions.

#include "instrument/replies.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString answer = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    const zt7::LoggerTable table = zt7::read_logger_table(answer);
    const QVector<zt7::LoggerEntry> &entries = table.active;
    if (entries.size() > answer.count(u'\r') + 1 || entries.size() > zt7::logger_table_positions)
        std::abort();
    // A listing is cut only past its 42nd entry, so there are more lines than that.
    if (table.rest_ignored && answer.count(u'\r') < zt7::logger_table_positions)
        std::abort();
    for (const zt7::LoggerEntry &e : entries) {
        // An active entry has a state in characters 7-8, so both fields are whole.
        if (e.position.size() != 2 || e.program.size() != 2 || e.position.contains(u'\r') ||
            e.program.contains(u'\r'))
            std::abort();
        // Characters 1-2 and 4-5 of one line of the answer.
        bool found = false;
        for (qsizetype at = answer.indexOf(e.position); at >= 0 && !found;
             at = answer.indexOf(e.position, at + 1))
            found = answer.mid(at + 3, 2) == e.program;
        if (!found)
            std::abort();
    }
    return 0;
}
