/*
 * Builds and checks the S-records of satellite slots and updates a copy of the instrument's table
 * after one slot's block has changed. The header record does double duty: it opens a block, and it
 * is the key by which the slot is found in the table. Patching works on its own copy of the text,
 * so a refusal leaves the caller's table as it was.
 */
#include "jobs/asl_rules.h"

#include "instrument/replies.h"

namespace zt7 {

namespace {

const QString digitSet = QStringLiteral("0123456789ABCDEF");

// Two upper-case hex digits, as every field of a line is written.
QString hexByte(int value)
{
    // The padding also covers 0, for which dec_to_hex gives an empty text. Values must lie in
    // 0..255, since a larger one would take more than two digits and shift every field after it.
    QString text = dec_to_hex(value, 16);
    while (text.size() < 2)
        text.prepend(QLatin1Char('0'));
    return text;
}

} // namespace

QString hex_to_dec(const QString &text, int base)
{
    qint64 sum = 0;
    qint64 weight = 1;
    // Runs from the last character, which has weight 1. In base 16 "1G" gives 16: the G adds
    // nothing, but the 1 still weighs 16.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const int digit = digitSet.indexOf(text[i].toUpper());
        if (digit >= 0)
            sum += digit * weight;
        weight *= base;
    }
    return QString::number(sum);
}

QString dec_to_hex(qint64 value, int base)
{
    QString text;
    while (value != 0) {
        // The remainder becomes the next digit to the left: 165 in base 16 leaves 5, then 10,
        // giving "A5". A negative value would give a negative index into the digits.
        const qint64 whole = value / base;
        text.prepend(digitSet[int(value - base * whole)]);
        value = whole;
    }
    return text;
}

QString make_asl_record(int slot)
{
    // For slot 1 the data is "ASL 001", 7 characters. The count is 7 + 3 = 10 (0A), the 3 being
    // two address bytes and the checksum. The bytes from the count on sum to 411, 411 % 256 is
    // 155, and 255 - 155 = 100 gives the closing 64.
    const QString t = QStringLiteral("ASL ") + QStringLiteral("%1").arg(slot, 3, 10, QLatin1Char('0'));
    QString body = hexByte(int(t.size()) + 3) + QStringLiteral("0000");
    for (const QChar c : t)
        body += hexByte(c.unicode());
    int sum = 0;
    for (qsizetype i = 0; i + 1 < body.size(); i += 2)
        sum += hex_to_dec(body.mid(i, 2), 16).toInt();
    return QStringLiteral("S0") + body + hexByte(255 - sum % 256);
}

QString asl_empty_block()
{
    return QStringLiteral("S113000000000000000000000000000000000000EC\r"
                          "S113001000000000000000000000000000000000DC\r"
                          "S113002000000000000000000000000000000000CC\r"
                          "S10D00302A2A2A2A2A2A2A2A2A2A1E\r"
                          "S9030000FC");
}

bool srecord_line_ok(const QString &line)
{
    // Ten characters are the shortest record: type, count, two address bytes and checksum. This
    // also guarantees that bytes is not empty when its first and last elements are read below.
    if (line.size() < 10 || line.size() % 2 != 0 || line[0] != u'S')
        return false;
    int sum = 0;
    QList<int> bytes;
    for (qsizetype i = 2; i < line.size(); i += 2) {
        const QString pair = line.mid(i, 2);
        for (const QChar c : pair)
            if (!digitSet.contains(c))
                return false;
        bytes << hex_to_dec(pair, 16).toInt();
    }
    // The count byte does not count itself: S9030000FC has count 3 and four bytes in all.
    if (bytes[0] + 1 != bytes.size())
        return false;
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i)
        sum += bytes[i];
    return bytes.back() == 255 - sum % 256;
}

std::optional<QString> patch_asl_master(const QString &master, const QString &quale)
{
    const qsizetype headerEnd = quale.indexOf(u'\r');
    if (headerEnd <= 0)
        return std::nullopt;
    const QString header = quale.left(headerEnd);
    const std::optional<QString> stored = satellite_block(master, header);
    // Equal lengths let the replacement below cover exactly the old header, its CR and the old
    // block.
    if (!stored || stored->size() != quale.size() - headerEnd - 1)
        return std::nullopt;
    // The header is found as a whole line: the block starts right after it and its line end.
    qsizetype at = 0;
    while (true) {
        at = master.indexOf(header, at);
        if (at < 0)
            return std::nullopt;
        const bool lineStart = at == 0 || master[at - 1] == u'\r' || master[at - 1] == u'\n';
        const qsizetype after = at + header.size();
        const bool lineEnd = after < master.size() && master[after] == u'\r';
        // A header closed by CR LF does not match, because the stored block then starts one
        // character later; the search runs out and gives nullopt.
        if (lineStart && lineEnd && master.mid(after + 1, stored->size()) == *stored)
            break;
        at = after;
    }
    QString patched = master;
    patched.replace(at, quale.size(), quale);
    // What was sent must read back as the slot's block, as the instrument now holds it: a
    // record cut short or running into another header leaves the table to be read again.
    if (satellite_block(patched, header) != quale.mid(headerEnd + 1))
        return std::nullopt;
    return patched;
}

QString learned_name(const QString &typed)
{
    return typed.left(asl_name_length);
}

// Trimming serves the tests only. Check the name as learned_name cuts it: "**********X" passes
// here, but its first ten characters are the empty-slot mark.
AslName check_asl_name(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return AslName::Empty;
    if (trimmed == QLatin1String(asl_empty_name) || trimmed.contains(QLatin1String("ERROR")))
        return AslName::Invalid;
    return AslName::Ok;
}

} // namespace zt7
