#include "core/text_files.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <cstring>

namespace zt7 {

namespace {

// Where the line that starts at `from` ends: the index of its CR or LF, or -1 when none comes.
// Looked for in windows of a few KB, so that a file of one kind of line end is not searched to its
// end for the other kind at every line.
qsizetype line_end(const QByteArray &bytes, qsizetype from)
{
    constexpr qsizetype window = 4096;
    const char *const data = bytes.constData();
    for (qsizetype at = from; at < bytes.size(); at += window) {
        const size_t n = size_t(qMin(window, bytes.size() - at));
        const auto *lf = static_cast<const char *>(std::memchr(data + at, '\n', n));
        const size_t beforeLf = lf ? size_t(lf - (data + at)) : n;
        const auto *cr = static_cast<const char *>(std::memchr(data + at, '\r', beforeLf));
        if (cr)
            return cr - data;
        if (lf)
            return lf - data;
    }
    return -1;
}

// The length of the line end at `at` (CR LF counts as one end of two bytes).
qsizetype end_length(const QByteArray &bytes, qsizetype at)
{
    return bytes.at(at) == '\r' && at + 1 < bytes.size() && bytes.at(at + 1) == '\n' ? 2 : 1;
}

bool write_all(QIODevice &file, const QByteArray &bytes)
{
    return file.write(bytes) == bytes.size();
}

} // namespace

bool is_utf8(QByteArrayView bytes)
{
    // Decoded a block at a time, each block ending before a character's first byte, so that no
    // sequence is cut between two blocks: only the verdict is kept, never the whole text.
    constexpr qsizetype block = 1 << 16;
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype end = qMin(at + block, bytes.size());
        for (int back = 0;
             back < 3 && end < bytes.size() && end - 1 > at && (uchar(bytes[end]) & 0xc0) == 0x80; ++back)
            --end;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8.decode(bytes.sliced(at, end - at));
        if (utf8.hasError())
            return false;
        at = end;
    }
    return true;
}

QString decode_text(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

bool overwrite_text_file(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bool ok = write_all(file, bytes);
    file.close();
    return ok && file.error() == QFileDevice::NoError;
}

QString write_error_text(const QFileDevice &file)
{
    const QString said = file.errorString();
    if (said.isEmpty() || said == QFile().errorString())
        return QStringLiteral("the write stopped short, the disk may be full");
    return said;
}

bool commit_save_file(QSaveFile &file, QString *why)
{
    // The bytes still in the buffer are written here, where a failure shows: commit() would write
    // them while closing and rename the temporary into place even when that write failed.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        if (why)
            *why = write_error_text(file);
        file.cancelWriting();
        file.commit(); // discards the temporary
        return false;
    }
    if (!file.commit()) {
        if (why)
            *why = write_error_text(file);
        return false;
    }
    return true;
}

bool save_text_file(const QString &fileName, const QByteArray &bytes, QString *why)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (why)
            *why = file.errorString();
        return false;
    }
    if (!write_all(file, bytes)) {
        if (why)
            *why = write_error_text(file);
        file.cancelWriting();
        file.commit();
        return false;
    }
    return commit_save_file(file, why);
}

bool append_text_record(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    // Unbuffered, so a short write shows at the write itself and the size before it is exact.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const qint64 before = file.size();
    QByteArray record = bytes;
    if (before > 0) {
        char last = 0;
        if (!file.seek(before - 1) || !file.getChar(&last)) {
            file.close();
            return false;
        }
        if (last != '\n' && last != '\r')
            record.prepend("\r\n");
    }
    const bool whole = write_all(file, record) && file.flush();
    if (!whole)
        file.resize(before); // if this fails too, the next record still starts on a line of its own
    file.close();
    return whole && file.error() == QFileDevice::NoError;
}

bool delete_text_file(const QString &fileName)
{
    return !QFile::exists(fileName) || QFile::remove(fileName);
}

TextLines split_text_lines(const QByteArray &bytes, qsizetype maxLines)
{
    TextLines out;
    out.opened = true;
    // First find where the lines taken end, then decode just those bytes as one text, so the
    // UTF-8 / Latin-1 choice is made once for everything shown. Neither encoding makes a CR or
    // an LF out of other bytes, so the decoded text splits into the same lines.
    qsizetype count = 0;
    qsizetype taken = 0;
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (count >= maxLines) {
            out.more = true;
            break;
        }
        const qsizetype end = line_end(bytes, at);
        ++count;
        if (end < 0) {
            taken = bytes.size();
            break;
        }
        taken = end;
        at = end + end_length(bytes, end);
    }
    if (count == 0)
        return out;
    const QString text = decode_text(bytes.left(taken));
    out.lines.reserve(count);
    qsizetype from = 0;
    while (out.lines.size() < count) {
        qsizetype end = from;
        while (end < text.size() && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        out.lines.append(text.mid(from, end - from));
        if (end < text.size() && text.at(end) == QLatin1Char('\r') && end + 1 < text.size() &&
            text.at(end + 1) == QLatin1Char('\n'))
            ++end;
        from = end + 1;
    }
    return out;
}

TextBytes read_text_bytes(const QString &fileName, qsizetype maxLines, qsizetype maxLineBytes)
{
    QFile file(fileName);
    TextBytes out;
    if (!file.open(QIODevice::ReadOnly))
        return out;
    // Read in blocks until the lines asked for are complete and one byte more follows them (to
    // know whether anything does), or until a line outgrows its bound.
    constexpr qint64 block = 1 << 20;
    QByteArray bytes;
    qsizetype ends = 0;
    qsizetype lineStart = 0; // where the line after the last end counted starts
    qsizetype scanned = 0;
    bool done = false;
    while (!done && !file.atEnd()) {
        // Read straight onto the end of the bytes: no block is copied twice.
        const qsizetype before = bytes.size();
        bytes.resize(before + block);
        const qint64 got = file.read(bytes.data() + before, block);
        bytes.resize(before + qMax<qint64>(got, 0));
        if (got <= 0)
            break;
        while (scanned < bytes.size()) {
            if (ends >= maxLines) {
                done = true; // a byte after the last line asked for: more follows
                break;
            }
            const qsizetype end = line_end(bytes, scanned);
            if ((end < 0 ? bytes.size() : end) - lineStart > maxLineBytes) {
                out.overlong = ends + 1;
                bytes.truncate(lineStart);
                done = true;
                break;
            }
            // A CR at the very end of the block is counted when the next block shows whether an
            // LF follows it (a CR LF is one line end).
            if (end < 0 || (bytes.at(end) == '\r' && end + 1 == bytes.size())) {
                scanned = end < 0 ? bytes.size() : end;
                break;
            }
            ++ends;
            lineStart = end + end_length(bytes, end);
            scanned = lineStart;
        }
    }
    out.opened = true;
    // The lines taken, as split_text_lines() counts them.
    qsizetype count = 0;
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (count >= maxLines) {
            out.more = true;
            break;
        }
        const qsizetype end = line_end(bytes, at);
        ++count;
        if (end < 0) {
            at = bytes.size();
            break;
        }
        at = end + end_length(bytes, end);
    }
    bytes.truncate(at);
    out.utf8 = is_utf8(bytes);
    out.bytes = std::move(bytes);
    return out;
}

TextLines read_text_lines(const QString &fileName, qsizetype maxLines, qsizetype maxLineBytes)
{
    const TextBytes read = read_text_bytes(fileName, maxLines, maxLineBytes);
    if (!read.opened)
        return TextLines{};
    TextLines out = split_text_lines(read.bytes, maxLines);
    out.more = read.more;
    out.overlong = read.overlong;
    return out;
}

} // namespace zt7
