// The line settings text ("38400,n,8,2"). Whatever the bytes, settings that read are within the
// line's ranges and say what the text says (each number as Qt reads it, the parity letter and the
// stop bits as written), read back the same from their plain form, and blanks around a field
// never change the result; a text without exactly four fields reads as no settings.

#include "link/line_settings.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

using zt7::LineSettings;

namespace {

QString plain(const LineSettings &s)
{
    const char *parity = "neoms";
    const char *stop[] = {"1", "1.5", "2"};
    return QStringLiteral("%1,%2,%3,%4")
        .arg(s.baud)
        .arg(QLatin1Char(parity[int(s.parity)]))
        .arg(s.dataBits)
        .arg(QLatin1String(stop[int(s.stopBits)]));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<LineSettings> read = zt7::parse_line_settings(text);

    const QStringList fields = text.split(u',');
    QStringList padded;
    for (const QString &f : fields)
        padded << QStringLiteral(" \t") + f + QStringLiteral(" ");
    if (zt7::parse_line_settings(padded.join(u',')) != read)
        std::abort();
    if (!read)
        return 0;
    if (fields.size() != 4)
        std::abort();

    const LineSettings &s = *read;
    if (s.baud < 1 || s.dataBits < 5 || s.dataBits > 8)
        std::abort();
    if (int(s.parity) < 0 || int(s.parity) > 4 || int(s.stopBits) < 0 || int(s.stopBits) > 2)
        std::abort();
    bool ok = false;
    if (fields[0].trimmed().toLongLong(&ok) != s.baud || !ok)
        std::abort();
    if (fields[2].trimmed().toInt(&ok) != s.dataBits || !ok)
        std::abort();
    if (fields[1].trimmed().toLower() != QLatin1Char("neoms"[int(s.parity)]))
        std::abort();
    const char *stop[] = {"1", "1.5", "2"};
    if (fields[3].trimmed() != QLatin1String(stop[int(s.stopBits)]))
        std::abort();

    if (zt7::parse_line_settings(plain(s)) != read)
        std::abort();
    return 0;
}
