/*
 * Turns a stored row into one UTF-8 log line and appends it to the file.
 */
#include "engine/measure_log.h"

#include "core/text_files.h"
#include "engine/measure_rules.h"

namespace zt7 {

bool append_log_row(const QString &fileName, const QStringList &cells, const QString &separator)
{
    return append_text_record(fileName, log_line(cells, separator).toUtf8());
}

} // namespace zt7
