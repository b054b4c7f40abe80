#pragma once
// Plain text files as the windows use them: overwrite, append one record, read lines back,
// delete, and save a whole file at once. Each call opens, uses and closes the file, so nothing
// is held open between two records of a log.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QFileDevice;
class QSaveFile;

namespace zt7 {

// Creates or overwrites the file with `bytes`. False when it cannot be written whole.
bool overwrite_text_file(const QString &fileName, const QByteArray &bytes);

// Writes the whole file through a temporary beside it and renames it into place, so the old
// contents stay until the new ones are complete (a full disk or a crash leaves the old file).
// False when the file was not written whole; *why then holds the system's reason.
bool save_text_file(const QString &fileName, const QByteArray &bytes, QString *why = nullptr);

// Ends a write through a QSaveFile that the caller opened and wrote (a PDF, an image): renames the
// temporary into place only when every byte reached it, otherwise discards it and the old file
// stays. QSaveFile::commit() alone reports success when the write-back of its last buffered bytes
// fails (a full disk takes a small file whole that way): those bytes are written first, and
// checked. False, with the system's reason in *why, when the file was not written whole.
bool commit_save_file(QSaveFile &file, QString *why = nullptr);

// Why a write into the file failed, in the system's words; a write the system cut short without
// a word (the disk filled up during it) is said as such rather than as "Unknown error".
QString write_error_text(const QFileDevice &file);

// Appends one record (one or more whole lines) to the file, creating it when it is missing.
// The record is written whole or not at all: when the write stops short (a full disk, a size
// limit) the file is cut back to the size it had. A file whose last line was left without its
// end (by a crash, or a cut that failed) gets a CR LF first, so the record never joins a
// fragment.
bool append_text_record(const QString &fileName, const QByteArray &bytes);

// Removes the file; true when it is gone (also when it was never there).
bool delete_text_file(const QString &fileName);

// Lines of text as a file holds them.
struct TextLines
{
    QStringList lines;
    bool opened = false; // false: the file could not be read (missing, a folder, no rights)
    bool more = false;   // the file holds more lines than were asked for
    // The number (from 1) of a line longer than the reader allows; 0: none. The reading stopped
    // there: `lines` holds the lines before it.
    qsizetype overlong = 0;
};

// Splits bytes into lines at CR LF, LF or a lone CR (files from other tools end lines all
// three ways). The text after the last line end is a line too when it is not empty (a record
// cut short by a crash). At most maxLines lines are taken; `more` tells whether others follow.
// The bytes taken are read as UTF-8 when they are valid UTF-8, otherwise all of them as
// Latin-1, so no character is ever shown as a replacement mark.
TextLines split_text_lines(const QByteArray &bytes, qsizetype maxLines);

// Reads at most maxLines lines of the file (the rule of split_text_lines), reading no more of
// the file than those lines need: a log of hundreds of megabytes costs what the page shows. A
// line of more than maxLineBytes bytes (its end not counted) stops the reading at that line
// (`overlong`), so the whole read is bounded too: maxLines lines of maxLineBytes, and one block
// of 1 MB beyond, however large the file and wherever its line ends are (or are not).
TextLines read_text_lines(const QString &fileName, qsizetype maxLines, qsizetype maxLineBytes);

// The bytes of the lines read_text_lines() would take, not decoded: for a reader that keeps the
// text as bytes (the measurement page). `bytes` ends after the last line taken (its end kept).
struct TextBytes
{
    QByteArray bytes;
    bool opened = false;
    bool more = false;
    qsizetype overlong = 0;
    bool utf8 = true; // the bytes are valid UTF-8; otherwise they are read as Latin-1
};
TextBytes read_text_bytes(const QString &fileName, qsizetype maxLines, qsizetype maxLineBytes);

// UTF-8 when the bytes are valid UTF-8, Latin-1 otherwise.
QString decode_text(const QByteArray &bytes);
// True when the bytes are valid UTF-8 (decode_text() reads them as UTF-8).
bool is_utf8(QByteArrayView bytes);

} // namespace zt7
