/*
 * Prints lines of text in a fixed-width font on a printer, into a PDF or in a preview. QtPrinter
 * gathers lines until endJob picks the target; the preview is handed its lines directly. Both then
 * go through paint_lines, which aligns tabs, fits the width and breaks pages, so the preview
 * follows the same layout rules as the print.
 */
#include "shell/qt_printer.h"

#include "shell/dialogs.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <utility>

namespace zt7 {

namespace {

// Falls back to the first printer listed when no default is set. A null result means there is
// none, which endJob takes as the sign to offer a PDF.
QPrinterInfo chosenPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull())
        return info;
    const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
    return all.isEmpty() ? QPrinterInfo() : all.first();
}

} // namespace

QStringList expandTabStops(const QStringList &lines)
{
    qsizetype widest = 0;
    for (const QString &line : lines) {
        if (!line.contains(QLatin1Char('\t')))
            continue;
        for (const QString &cell : line.split(QLatin1Char('\t')))
            widest = qMax(widest, cell.size());
    }
    // The stop is wider than any cell, so each cell takes exactly one column: with a widest cell
    // of 10 the stops are 12 apart, and "ab" is followed by 10 blanks.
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
            // At an exact stop the remainder is 0 and a whole stop is added, so an empty cell
            // keeps its column.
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
    // The queue is emptied before printing, so a failed or cancelled job does not reappear in the
    // next one.
    const QStringList lines = std::exchange(lines_, {});
    if (lines.isEmpty())
        return true; // an empty job leaves no page behind
    const QPrinterInfo info = chosenPrinter();
    if (!info.isNull()) {
        QPrinter printer(info, QPrinter::HighResolution);
        return paint_lines(printer, lines, &error_);
    }

    QString fileName;
    if (!dialogs_.saveFile(QStringLiteral("(*.pdf)|*.pdf"), fileName) || fileName.isEmpty()) {
        error_ = QStringLiteral("No printer is installed and no PDF file was chosen: nothing was printed.");
        return false;
    }
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QLatin1String(".pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    return paint_lines(printer, lines, &error_);
}

bool paint_lines(QPrinter &printer, const QStringList &lines, QString *error)
{
    const QString target =
        printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    printer.setDocName(QStringLiteral("ZT7"));
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("Printing on %1 could not start.").arg(target);
        return false;
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(10);
    const QStringList expanded = expandTabStops(lines);
    // A page row of eleven columns is wider than a portrait page at 10 points: the font shrinks
    // until the widest line fits, so the last columns (STATUS among them) are never cut off.
    qreal widest = 0;
    {
        const QFontMetricsF at10(font, &printer);
        for (const QString &line : expanded)
            widest = qMax(widest, at10.horizontalAdvance(line));
    }
    // Only ever shrinks: a widest line of 6000 on a width of 4800 gives 10 * 0.8 * 0.98 = 7.84
    // points, the 0.98 leaving a little room.
    if (widest > printer.width())
        font.setPointSizeF(10.0 * printer.width() / widest * 0.98);
    painter.setFont(font);
    const QFontMetricsF metrics(font, &printer);
    const qreal step = metrics.lineSpacing();
    const qreal pageHeight = printer.height(); // the printable area, in device pixels
    qreal y = 0;
    bool ok = true;
    for (const QString &line : expanded) {
        // The test y > 0 keeps a line taller than the page from leaving an empty page before it.
        if (y > 0 && y + step > pageHeight) {
            if (!printer.newPage()) {
                ok = false;
                break;
            }
            y = 0;
        }
        // drawText places the baseline, so the ascent is added to put the top of the line at y.
        painter.drawText(QPointF(0, y + metrics.ascent()), line);
        y += step;
    }
    // end() comes first in the test so that the job is closed even after a failed page change.
    if (!painter.end() || !ok) {
        if (error)
            *error = QStringLiteral("Printing on %1 failed.").arg(target);
        return false;
    }
    return true;
}

void show_print_preview(const QStringList &lines, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    const QPrinterInfo info = chosenPrinter();
    if (!info.isNull())
        printer.setPrinterName(info.printerName());
    QPrintPreviewDialog preview(&printer, parent);
    // The preview asks for the pages again each time the operator changes the page set-up, and
    // once more for the printer the operator finally prints on.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&lines](QPrinter *target) { paint_lines(*target, lines); });
    // Blocks until the preview closes, which keeps the lines and the printer it refers to alive
    // throughout.
    preview.exec();
}

} // namespace zt7
