#pragma once
// The log file of a measurement run: one line per stored row, its eleven cells joined by the
// separator (a TAB), CR LF; read back with log_rows() (measure_rules.h).

#include <QString>
#include <QStringList>

namespace zt7 {

// Appends one row to the log file. The file is opened and closed for every row, so nothing is
// lost if the program ends, and a row is written whole or not at all, so a full disk never
// leaves half a row to which the next one would be glued. False when the row was not written (a
// missing folder, no permission, a full disk); a file that does not exist yet is created.
bool append_log_row(const QString &fileName, const QStringList &cells, const QString &separator);

} // namespace zt7
