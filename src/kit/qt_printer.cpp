#include "kit/qt_printer.h"

#include "core/own_messages.h"
#include "core/text_files.h"
#include "kit/dialogs.h"
#include "kit/fixed_pitch.h"
#include "kit/window_timer.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <utility>

namespace zt7 {

namespace {

QPrinterInfo chosenPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull())
        return info;
    const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
    return all.isEmpty() ? QPrinterInfo() : all.first();
}

// The printed rows of the lines on a page perRow characters wide: each line cut every perRow
// characters, an empty line one empty row.
QStringList wrapRows(const QStringList &lines, qsizetype perRow)
{
    QStringList rows;
    rows.reserve(lines.size());
    for (const QString &line : lines) {
        if (line.size() <= perRow) {
            rows << line;
            continue;
        }
        for (qsizetype at = 0; at < line.size(); at += perRow)
            rows << line.mid(at, perRow);
    }
    return rows;
}

} // namespace

QStringList expand_tab_stops(const QStringList &lines)
{
    qsizetype widest = 0;
    for (const QString &line : lines) {
        if (!line.contains(QLatin1Char('\t')))
            continue;
        for (const QString &cell : line.split(QLatin1Char('\t')))
            widest = qMax(widest, cell.size());
    }
    const qsizetype stop = qMax<qsizetype>(8, widest + 2); // two blanks after the widest cell
    QStringList out;
    out.reserve(lines.size());
    for (const QString &line : lines) {
        if (!line.contains(QLatin1Char('\t'))) {
            out << line;
            continue;
        }
        QString expanded;
        for (const QChar c : line) {
            if (c == QLatin1Char('\t'))
                expanded += QString(stop - expanded.size() % stop, QLatin1Char(' '));
            else
                expanded += c;
        }
        out << expanded;
    }
    return out;
}

void QtPrinter::printLine(const QString &line)
{
    lines_ << line;
}

bool QtPrinter::endJob()
{
    error_.clear();
    const QStringList lines = std::exchange(lines_, {});
    const qreal wrapPoints = std::exchange(wrapPoints_, 0);
    if (lines.isEmpty())
        return true; // an empty job leaves no page behind
    const QPrinterInfo info = chosenPrinter();
    if (!info.isNull()) {
        QPrinter printer(info, QPrinter::HighResolution);
        return paint_lines(printer, lines, &error_, wrapPoints, language());
    }

    QString fileName;
    if (!dialogs_.saveFile(QStringLiteral("(*.pdf)|*.pdf"), fileName) || fileName.isEmpty()) {
        error_ = own_message("print_no_printer", language());
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    return paint_pdf_file(printer, lines, &error_, wrapPoints, language());
}

bool paint_pdf_file(QPrinter &printer, const QStringList &lines, QString *error, qreal wrapPoints,
                    Language language)
{
    // Qt's PDF printer writes straight into its file and says nothing when a write fails: the
    // job goes into a temporary file first, and into the chosen one only when it is whole, so a
    // full disk leaves neither a truncated PDF nor a damaged earlier file of that name.
    const QString fileName = printer.outputFileName();
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QTemporaryFile part(QDir::tempPath() + QStringLiteral("/zt7-print-XXXXXX.pdf"));
    if (!part.open())
        return fail(own_message("print_pdf_not_written", language).arg(fileName, part.errorString()));
    part.close();
    printer.setOutputFileName(part.fileName());
    const bool painted = paint_lines(printer, lines, nullptr, wrapPoints, language);
    printer.setOutputFileName(fileName);
    if (!painted)
        return fail(own_message("print_pdf_failed", language).arg(fileName));
    QByteArray pdf;
    {
        QFile printed(part.fileName());
        if (printed.open(QIODevice::ReadOnly))
            pdf = printed.readAll();
    }
    if (!pdf_is_whole(pdf))
        return fail(own_message("print_pdf_incomplete", language)
                        .arg(fileName, QDir::toNativeSeparators(QDir::tempPath())));
    QString why;
    if (!save_text_file(fileName, pdf, &why))
        return fail(own_message("print_pdf_not_written", language).arg(fileName, why));
    return true;
}

bool pdf_is_whole(const QByteArray &pdf)
{
    // The last thing written is the trailer: "startxref", the offset of the cross-reference
    // table, "%%EOF". A file that holds it, with "xref" at that offset, lost no byte on the way.
    if (!pdf.startsWith("%PDF-") || !pdf.trimmed().endsWith("%%EOF"))
        return false;
    const qsizetype at = pdf.lastIndexOf("startxref");
    if (at < 0)
        return false;
    bool number = false;
    const qsizetype offset =
        pdf.mid(at + 9, pdf.size()).trimmed().split('\n').value(0).trimmed().toLongLong(&number);
    return number && offset > 0 && offset < at && pdf.mid(offset, 4) == "xref";
}

bool paint_lines(QPrinter &printer, const QStringList &lines, QString *error, qreal wrapPoints,
                 Language language)
{
    const QString target =
        printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    printer.setDocName(QStringLiteral("ZT7"));
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = own_message("print_not_started", language).arg(target);
        return false;
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(10);
    QStringList expanded = expand_tab_stops(lines);
    if (wrapPoints > 0) {
        // A listing of lines of any length: a readable size, and a long line on as many rows as
        // it needs, so that one long line does not shrink every other.
        font.setPointSizeF(wrapPoints);
        const qreal cell = fixed_pitch_cell(QFontMetricsF(font, &printer));
        expanded = wrapRows(expanded, qMax<qsizetype>(1, qsizetype(printer.width() / cell)));
    } else {
        // A page row of eleven columns is wider than a portrait page at 10 points: the font
        // shrinks until the widest line fits, so the last columns (STATUS among them) are never
        // cut off.
        qreal widest = 0;
        {
            const QFontMetricsF at10(font, &printer);
            for (const QString &line : expanded)
                widest = qMax(widest, at10.horizontalAdvance(line));
        }
        if (widest > printer.width())
            font.setPointSizeF(10.0 * printer.width() / widest * 0.98);
    }
    painter.setFont(font);
    const QFontMetricsF metrics(font, &printer);
    const qreal step = metrics.lineSpacing();
    const qreal pageHeight = printer.height(); // the printable area, in device pixels
    qreal y = 0;
    bool ok = true;
    for (const QString &line : expanded) {
        if (y > 0 && y + step > pageHeight) {
            if (!printer.newPage()) {
                ok = false;
                break;
            }
            y = 0;
        }
        draw_fixed_pitch(painter, QPointF(0, y + metrics.ascent()), line);
        y += step;
    }
    if (!painter.end() || !ok) {
        if (error)
            *error = own_message("print_failed", language).arg(target);
        return false;
    }
    return true;
}

void paint_preview_request(QPrinter &target, const QStringList &lines, QString *error, qreal wrapPoints,
                           Language language)
{
    // Printed into a PDF file by Qt's PDF engine (the preview's own pages are painted by an
    // engine of its own, whatever the format): whole or not at all.
    const QPaintEngine *engine = target.paintEngine();
    if (target.outputFormat() == QPrinter::PdfFormat && !target.outputFileName().isEmpty() && engine &&
        engine->type() == QPaintEngine::Pdf)
        paint_pdf_file(target, lines, error, wrapPoints, language);
    else
        paint_lines(target, lines, nullptr, wrapPoints, language);
}

QString show_print_preview(const QStringList &lines, QWidget *parent, qreal wrapPoints, Language language)
{
    QPrinter printer(QPrinter::HighResolution);
    const QPrinterInfo info = chosenPrinter();
    if (!info.isNull())
        printer.setPrinterName(info.printerName());
    QPrintPreviewDialog preview(&printer, parent);
    // The preview asks for the pages again each time the operator changes the page set-up, and
    // once more for the printer the operator finally prints on.
    QString error;
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&lines, &error, wrapPoints, language](QPrinter *target) {
                         paint_preview_request(*target, lines, &error, wrapPoints, language);
                     });
    const ModalScope modal; // the windows' timers wait until the preview is closed
    preview.exec();
    return error;
}

} // namespace zt7
