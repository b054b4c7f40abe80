#pragma once
// The document information of a PDF that Qt's writer made: Qt writes a title, a creator, its own
// name as producer and the creation date, but has no way to give an author or a subject. These
// are added afterwards, in both places a reader looks: the information dictionary and the XMP
// metadata, which a PDF/A file must keep in agreement.

#include <QByteArray>
#include <QString>

namespace zt7 {

struct PdfInfo
{
    QString title;
    QString author; // empty: none
    QString subject;
    QString creator; // the program that made the document
};

// Replaces the information dictionary and the XMP metadata of `pdf`, a file as QPdfWriter
// writes it (one revision, a cross-reference table, the metadata stream unfiltered), by ones
// that carry `info`, with the producer and the creation date Qt wrote and the PDF/A
// identification when Qt wrote one. The objects are written anew in their order, with a new
// cross-reference table. False, and `pdf` unchanged, when it is not laid out so.
bool fill_pdf_info(QByteArray &pdf, const PdfInfo &info);

// A text as a PDF text string: UTF-16BE with its byte order mark, in hexadecimal ("<FEFF...>"),
// which needs no escapes.
QByteArray pdf_text_string(const QString &text);

} // namespace zt7
