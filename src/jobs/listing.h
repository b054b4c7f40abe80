#pragma once
// A logger listing held once: its bytes as they came from the line or from a file, and where each
// of its lines begins. The box, the printout, Save and copying all read the lines from these
// bytes; nothing else keeps a copy of the listing.
//
// A line ends at a CR or at a CR followed by an LF (one line end either way); an LF alone is part
// of its line. A last line without an end is a line; nothing after the last line end makes no
// further line. "A\rB\rC\r\n" gives A, B, C; "" gives none.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace zt7 {

class Listing
{
public:
    Listing() = default;

    // The listing of these bytes, as far as the box's text (each line followed by CR LF) stays
    // within maxChars: whole lines only. complete tells whether every line went in.
    static Listing fromBytes(QByteArray bytes, qsizetype maxChars, bool *complete = nullptr);

    bool isEmpty() const { return lineCount() == 0; }
    qsizetype lineCount() const { return starts_.empty() ? 0 : qsizetype(starts_.size()) - 1; }
    // Line i's bytes, without its line end.
    QByteArrayView line(qsizetype i) const;
    // The length of the longest line, in characters.
    qsizetype longestLine() const { return longest_; }
    // The length of the box's text: every line followed by CR LF.
    qsizetype textSize() const { return textSize_; }

    // The box's text: every line followed by CR LF, one character a byte.
    QString text() const;
    // What a .dwl file of the listing holds: the box's text, then one more CR LF.
    QByteArray dwlBytes() const;

private:
    QByteArray bytes_;
    // Line i is bytes_[starts_[i], end of line i); the last entry is where the line after the
    // last would begin. Offsets of 32 bits: the box never takes a listing of 4 GB.
    std::vector<quint32> starts_;
    // Whether the last line has a line end of its own.
    bool lastEnded_ = false;
    qsizetype longest_ = 0;
    qsizetype textSize_ = 0;
};

// A line of the listing as the box and the printout show it: one character a byte, with each LF
// shown as "␊" (U+240A), since it does not end the line. The line bytes can never hold that sign
// (the line carries one byte a character, and no byte reads as it), so it cannot be mistaken for
// a character the instrument sent.
QString shown_line(QByteArrayView line);

// A line as the box lays it out: shown_line() of its first maxChars characters; a longer line
// ends in "…" (U+2026, which no byte of the line reads as either) after them. The listing and the
// files keep the whole line.
QString shown_line_cut(QByteArrayView line, qsizetype maxChars);

} // namespace zt7
