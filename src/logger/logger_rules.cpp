/*
 * Decides which file names are acceptable and converts listings between bytes, text and lines. The
 * functions keep no state between calls. Splitting accepts CR or CR LF, while joining writes CR LF
 * after each line, so a round trip makes the line ends uniform.
 */
#include "logger/logger_rules.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace zt7 {

namespace {

const QChar kCR(13);
const QChar kLF(10);

} // namespace

QString temp_file_name_of(const QString &typed)
{
    return typed.toUpper();
}

// Refusing separators and dot names keeps the file in the folder the name is appended to; ignoring
// case protects the database even though typed names are upper-cased.
bool temp_file_name_usable(const QString &name, const QString &databaseName)
{
    if (name.trimmed().isEmpty())
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return name.compare(databaseName, Qt::CaseInsensitive) != 0;
}

QStringList listing_lines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (;;) {
        const qsizetype cr = text.indexOf(kCR, start);
        if (cr < 0) {
            // Text after the last CR counts only if there is some: "A\r\nB" gives two lines,
            // "A\r\n" just one.
            if (start < n)
                lines << text.mid(start);
            break;
        }
        lines << text.mid(start, cr - start);
        start = cr + 1;
        if (start < n && text.at(start) == kLF)
            ++start;
    }
    return lines;
}

QString listing_text(const QStringList &lines)
{
    return fit_listing(lines, std::numeric_limits<qsizetype>::max()).text;
}

FittedListing fit_listing(const QStringList &lines, qsizetype maxChars)
{
    FittedListing out;
    qsizetype total = 0;
    for (const QString &line : lines)
        total += line.size() + 2;
    out.text.reserve(std::min(total, maxChars));
    const QString crlf = QStringLiteral("\r\n");
    for (const QString &line : lines) {
        // Only whole lines go in: with a limit of 10, "abcd" takes 6, and "efgh" needs 6 of the
        // remaining 4, so copying stops there.
        if (line.size() + 2 > maxChars - out.text.size()) {
            out.complete = false;
            break;
        }
        out.text += line;
        out.text += crlf;
    }
    return out;
}

QByteArray temp_file_bytes(const QString &reply)
{
    return reply.toLatin1() + QByteArrayLiteral("\r\n");
}

QByteArray dwl_file_bytes(const QString &listingText)
{
    return listingText.toLatin1() + QByteArrayLiteral("\r\n");
}

QString file_text(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

QString dwl_save_name(const QString &chosen)
{
    // Only the last path part counts, so a dot in a folder name does not pass for an extension.
    if (chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    return chosen + QLatin1String(".dwl");
}

bool is_dwl_file(const QString &fileName)
{
    return QFileInfo(fileName).suffix().compare(QLatin1String("dwl"), Qt::CaseInsensitive) == 0;
}

} // namespace zt7
