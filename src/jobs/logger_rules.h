#pragma once
// What the logger download computes without a control: the name of the temporary file, its
// bytes, the names of the .dwl files. The listing is the instrument's own text: nothing here
// parses or converts it (its lines are in logger/listing.h).

#include <QByteArray>
#include <QString>

namespace zt7 {

// The name the temporary file takes from the tmpfile box: the box's text in upper case, blanks
// kept as typed.
QString temp_file_name_of(const QString &typed);

// Whether a temporary name can be used as a file name in the working folder: not blank-only,
// no folder separator, not "." or "..", and not the database's name (compared ignoring case),
// which a download would overwrite.
bool temp_file_name_usable(const QString &name, const QString &databaseName);

// What the temporary file holds after a download: the reply as the transport delivered it, then
// CR LF, byte for byte in Latin-1, as the transport decodes the line (a character above 255
// cannot come from the line; it is written as "?"). The listing is read from these same bytes.
QByteArray temp_file_bytes(const QString &reply);
// The same for the reply as the bytes the line brought: CR LF appended in place, so that a
// listing of tens of megabytes is held once.
QByteArray temp_file_bytes(QByteArray reply);

// The name a .dwl is saved under: one typed without an extension gets ".dwl".
QString dwl_save_name(const QString &chosen);
// Whether a file may be deleted from the Download window: only .dwl files (suffix compared
// ignoring case).
bool is_dwl_file(const QString &fileName);

} // namespace zt7
