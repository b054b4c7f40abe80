#pragma once
// What the logger download computes without a control: the name of the temporary file, the
// lines of a listing as the instrument and the .dwl files end them, and the listing text the
// window shows. The listing is the instrument's own text: nothing here parses or converts it.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zt7 {

// The name the temporary file takes from the tmpfile box: the box's text in upper case, blanks
// kept as typed.
QString temp_file_name_of(const QString &typed);

// Whether a temporary name can be used as a file name in the working folder: not blank-only,
// no folder separator, not "." or "..", and not the database's name (compared ignoring case),
// which a download would overwrite.
bool temp_file_name_usable(const QString &name, const QString &databaseName);

// The lines of a listing. A line ends at a CR or at a CR followed by an LF (one line end either
// way); an LF alone is part of its line. A last line without an end is a line; nothing after
// the last line end makes no further line. "A\rB\rC\r\n" gives A, B, C; "" gives none.
QStringList listing_lines(const QString &text);

// The text of the listing box holding these lines: each followed by CR and LF.
QString listing_text(const QStringList &lines);

// The listing box's text as far as it can take it: whole lines, each with CR LF, while the text
// stays within maxChars. complete tells whether every line went in.
struct FittedListing
{
    QString text;
    bool complete = true;
};
FittedListing fit_listing(const QStringList &lines, qsizetype maxChars);

// What the temporary file holds after a download: the reply as the transport delivered it, then
// CR LF. What a .dwl file holds: the listing text, then CR LF. Both byte for byte in Latin-1, as
// the transport decodes the line (a character above 255 cannot come from the line; it is written
// as "?").
QByteArray temp_file_bytes(const QString &reply);
QByteArray dwl_file_bytes(const QString &listingText);
// A file's bytes as the text they stand for, one character per byte.
QString file_text(const QByteArray &bytes);

// The name a .dwl is saved under: one typed without an extension gets ".dwl".
QString dwl_save_name(const QString &chosen);
// Whether a file may be deleted from the Download window: only .dwl files (suffix compared
// ignoring case).
bool is_dwl_file(const QString &fileName);

} // namespace zt7
