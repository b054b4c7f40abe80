/*
 * Rewrites a finished PDF in memory so that its information dictionary and its XMP metadata say
 * the same. The old cross-reference table is read first and yields the place of each object; the
 * two replaced objects are then built anew from the caller's texts and from what the old ones
 * held. The remaining objects are copied byte for byte under their old numbers, while their new
 * offsets are collected for a fresh table. Each check that can fail comes before the caller's
 * bytes are assigned, so a refusal leaves them as they were.
 */
#include "trend/pdf_info.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>

namespace zt7 {

namespace {

// Where the objects of a one-revision PDF stand, from its cross-reference table.
struct Layout
{
    qsizetype xref = -1;      // offset of the "xref" keyword
    QList<qsizetype> offsets; // by object number; -1 for a free entry
    QByteArray trailer;       // from "trailer" up to "startxref", as written
    int info = -1;            // the information dictionary's object number
    int root = -1;            // the catalog's
};

QByteArray number(qint64 n)
{
    return QByteArray::number(n);
}

// On false, `out` may be partly filled, so the caller must drop it. On true, the information
// dictionary and the catalog are objects in use that begin before the table, which objectBytes()
// relies on.
bool readLayout(const QByteArray &pdf, Layout &out)
{
    // Searched from the end, because the keyword belongs to the file's last lines. Its position
    // then bounds the table and the trailer.
    const qsizetype start = pdf.lastIndexOf("startxref");
    if (start < 0)
        return false;
    bool ok = false;
    const QByteArray tail = pdf.mid(start + 9).trimmed();
    // The offset is the first line after the keyword: "12345\n%%EOF" gives 12345. Without a line
    // break the whole rest is taken.
    out.xref = tail.left(tail.indexOf('\n') < 0 ? tail.size() : tail.indexOf('\n')).trimmed().toLongLong(&ok);
    if (!ok || out.xref <= 0 || out.xref >= start || !pdf.mid(out.xref).startsWith("xref"))
        return false;
    // One subsection, from object 0: "xref", "0 N", then N entries of 20 bytes each.
    qsizetype at = out.xref + 4;
    while (at < pdf.size() && (pdf[at] == '\r' || pdf[at] == '\n' || pdf[at] == ' '))
        ++at;
    const qsizetype lineEnd = pdf.indexOf('\n', at);
    if (lineEnd < 0)
        return false;
    const QList<QByteArray> head = pdf.mid(at, lineEnd - at).simplified().split(' ');
    if (head.size() != 2 || head[0] != "0")
        return false;
    const int count = head[1].toInt(&ok);
    // Checked before the loop, so that each entry read below has its full 20 bytes. The count is
    // widened before the multiplication to keep a large one from overflowing an int.
    if (!ok || count < 1 || lineEnd + 1 + qsizetype(count) * 20 > start)
        return false;
    at = lineEnd + 1;
    for (int k = 0; k < count; ++k, at += 20) {
        const QByteArray entry = pdf.mid(at, 20);
        // In "0000000015 00000 n \n" the first ten digits are the offset, 15, and byte 17, after
        // the generation and two blanks, tells an object in use (n) from a free one (f).
        const qsizetype offset = entry.left(10).toLongLong(&ok);
        if (!ok || (entry[17] != 'n' && entry[17] != 'f'))
            return false;
        out.offsets << (entry[17] == 'n' ? offset : -1);
    }
    const qsizetype trailer = pdf.indexOf("trailer", at);
    if (trailer < 0 || trailer > start)
        return false;
    out.trailer = pdf.mid(trailer, start - trailer);
    static const QRegularExpression info(QStringLiteral("/Info (\\d+) 0 R"));
    static const QRegularExpression root(QStringLiteral("/Root (\\d+) 0 R"));
    const QString text = QString::fromLatin1(out.trailer);
    const QRegularExpressionMatch i = info.match(text);
    const QRegularExpressionMatch r = root.match(text);
    if (!i.hasMatch() || !r.hasMatch())
        return false;
    out.info = i.captured(1).toInt();
    out.root = r.captured(1).toInt();
    for (const int n : {out.info, out.root}) {
        if (n <= 0 || n >= out.offsets.size() || out.offsets[n] < 0 || out.offsets[n] >= out.xref)
            return false;
    }
    return true;
}

// The bytes of object n: from its "n 0 obj" up to the next object or the table.
QByteArray objectBytes(const QByteArray &pdf, const Layout &layout, int n)
{
    // Object numbers need not follow the order in the file, so the end is the nearest larger
    // offset, not that of n + 1. With offsets 15, 200 and 90 and the table at 300, the object at
    // 90 ends at 200 and the one at 200 ends at 300. Free entries, being -1, never count.
    const qsizetype from = layout.offsets[n];
    qsizetype to = layout.xref;
    for (const qsizetype o : layout.offsets) {
        if (o > from && o < to)
            to = o;
    }
    return pdf.mid(from, to - from);
}

// An XML text: the five marked characters escaped, and the characters XML 1.0 does not allow
// (control characters, a lone surrogate, U+FFFE and U+FFFF) made blanks.
QByteArray xmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A valid pair is copied whole and its low half skipped; a surrogate that gets past this
        // test is therefore a lone one.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || c.isSurrogate() || u == 0xFFFE ||
            u == 0xFFFF)
            out += QLatin1Char(' ');
        else if (u == '&')
            out += QLatin1String("&amp;");
        else if (u == '<')
            out += QLatin1String("&lt;");
        else if (u == '>')
            out += QLatin1String("&gt;");
        else if (u == '"')
            out += QLatin1String("&quot;");
        else if (u == '\'')
            out += QLatin1String("&apos;");
        else
            out += c;
    }
    return out.toUtf8();
}

// The value of an attribute as Qt's XMP writes it (name="value"); empty when missing.
QByteArray attribute(const QByteArray &xmp, const QByteArray &name)
{
    // The search includes the equals sign and the opening quote, hence the 2 added to the name's
    // length. The value comes back as it stands in the XML, with its escapes.
    const qsizetype at = xmp.indexOf(name + "=\"");
    if (at < 0)
        return {};
    const qsizetype from = at + name.size() + 2;
    const qsizetype to = xmp.indexOf('"', from);
    return to < 0 ? QByteArray() : xmp.mid(from, to - from);
}

// Only the texts of `info` are escaped here. The other three arguments must already be XML, as
// they are when cut from the old metadata; escaping them again would double their escapes.
QByteArray metadata(const PdfInfo &info, const QByteArray &producer, const QByteArray &created,
                    const QByteArray &pdfa)
{
    QByteArray x;
    x += "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
         "  <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
         "    <rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\" rdf:about=\"\">\n";
    x += "      <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + xmlText(info.title) +
         "</rdf:li></rdf:Alt></dc:title>\n";
    // An empty author or subject is left out, as in the dictionary, so that both places agree.
    if (!info.author.isEmpty())
        x += "      <dc:creator><rdf:Seq><rdf:li>" + xmlText(info.author) +
             "</rdf:li></rdf:Seq></dc:creator>\n";
    if (!info.subject.isEmpty())
        x += "      <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + xmlText(info.subject) +
             "</rdf:li></rdf:Alt></dc:description>\n";
    x += "    </rdf:Description>\n";
    x += "    <rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" rdf:about=\"\" xmp:CreatorTool=\"" +
         xmlText(info.creator) + "\"";
    if (!created.isEmpty())
        x += " xmp:CreateDate=\"" + created + "\" xmp:ModifyDate=\"" + created + "\"";
    x += "/>\n";
    x += "    <rdf:Description xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" rdf:about=\"\" pdf:Producer=\"" +
         producer + "\"/>\n";
    x += pdfa;
    x += "  </rdf:RDF>\n"
         "</x:xmpmeta>\n"
         "<?xpacket end='w'?>";
    return x;
}

} // namespace

QByteArray pdf_text_string(const QString &text)
{
    QByteArray out("<FEFF");
    // Goes by UTF-16 units, each padded to four digits: "A" becomes 0041, and a character beyond
    // U+FFFF becomes two groups, its surrogate pair. An empty text gives just the byte order mark.
    for (const QChar c : text)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    out += '>';
    return out;
}

bool fill_pdf_info(QByteArray &pdf, const PdfInfo &info)
{
    Layout layout;
    if (!readLayout(pdf, layout))
        return false;
    static const QRegularExpression metadataRef(QStringLiteral("/Metadata (\\d+) 0 R"));
    const QRegularExpressionMatch m =
        metadataRef.match(QString::fromLatin1(objectBytes(pdf, layout, layout.root)));
    if (!m.hasMatch())
        return false;
    // The metadata must be an object of its own: were it also the information dictionary, one
    // number would need two contents.
    const int meta = m.captured(1).toInt();
    if (meta <= 0 || meta >= layout.offsets.size() || layout.offsets[meta] < 0 || meta == layout.info)
        return false;
    const QByteArray oldInfo = objectBytes(pdf, layout, layout.info);
    const QByteArray oldMeta = objectBytes(pdf, layout, meta);
    // A filtered stream could not be searched as text for the values kept below.
    if (!oldMeta.contains("/Type /Metadata") || oldMeta.contains("/Filter"))
        return false;

    // What Qt wrote and the new ones keep: the creation date (the same moment in both places),
    // the producer and the PDF/A identification.
    static const QRegularExpression creation(QStringLiteral("/CreationDate \\((D:[^)]*)\\)"));
    const QRegularExpressionMatch c = creation.match(QString::fromLatin1(oldInfo));
    const QByteArray created = attribute(oldMeta, "xmp:CreateDate");
    const QByteArray producer = attribute(oldMeta, "pdf:Producer");
    QByteArray pdfa;
    // The identification is optional, but one that has a start and no end cannot be copied whole,
    // so the file is refused.
    const qsizetype id = oldMeta.indexOf("<rdf:Description xmlns:pdfaid=");
    if (id >= 0) {
        const qsizetype end = oldMeta.indexOf("/>", id);
        if (end < 0)
            return false;
        pdfa = "    " + oldMeta.mid(id, end + 2 - id) + '\n';
    }

    QByteArray dictionary = "<<\n/Title " + pdf_text_string(info.title) + '\n';
    if (!info.author.isEmpty())
        dictionary += "/Author " + pdf_text_string(info.author) + '\n';
    if (!info.subject.isEmpty())
        dictionary += "/Subject " + pdf_text_string(info.subject) + '\n';
    dictionary += "/Creator " + pdf_text_string(info.creator) + '\n';
    // Qt's producer as its XMP has it: plain text there (a version number and Qt's name).
    dictionary += "/Producer " + pdf_text_string(QString::fromUtf8(producer)) + '\n';
    if (c.hasMatch())
        dictionary += "/CreationDate (" + c.captured(1).toLatin1() + ")\n";
    dictionary += ">>";
    const QByteArray xmp = metadata(info, producer, created, pdfa);

    // The objects in the order they stand, each at its new offset.
    QList<int> order;
    // Free entries hold no bytes to copy and stay at -1 in the new offsets.
    for (int n = 0; n < int(layout.offsets.size()); ++n) {
        if (layout.offsets[n] >= 0)
            order << n;
    }
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return layout.offsets[a] < layout.offsets[b]; });
    if (order.isEmpty())
        return false;
    // What stands before the first object, the file's header, is kept as it is.
    QByteArray out = pdf.left(layout.offsets[order.front()]);
    QList<qsizetype> offsets(layout.offsets.size(), -1);
    for (const int n : order) {
        // Noted before the object is appended, so it points at the object's first byte.
        offsets[n] = out.size();
        if (n == layout.info) {
            out += number(n) + " 0 obj\n" + dictionary + "\nendobj\n";
        } else if (n == meta) {
            // The length counts the XMP bytes alone, without the line break before "endstream".
            out += number(n) + " 0 obj\n<<\n/Type /Metadata /Subtype /XML\n/Length " + number(xmp.size()) +
                   "\n>>\nstream\n" + xmp + "\nendstream\nendobj\n";
        } else {
            out += objectBytes(pdf, layout, n);
        }
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + number(offsets.size()) + '\n';
    for (const qsizetype o : offsets) {
        // Each entry must be exactly 20 bytes, the blank before the line break included, since
        // readers find entry n by multiplying.
        if (o < 0)
            out += "0000000000 65535 f \n";
        else
            out += number(o).rightJustified(10, '0') + " 00000 n \n";
    }
    // The old trailer still holds, because the number of entries and the numbers of the catalog
    // and the information dictionary have not changed; only the table's offset is new.
    out += layout.trailer + "startxref\n" + number(xref) + "\n%%EOF\n";
    pdf = out;
    return true;
}

} // namespace zt7
