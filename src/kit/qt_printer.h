#pragma once
// The line printer as the operator has it: the lines of a job go to the default printer in a
// fixed-pitch font, a page at a time. On a machine without a printer the job is written into a
// PDF file whose name the operator chooses.

#include "core/language.h"
#include "kit/printer.h"

#include <QByteArray>
#include <QStringList>

class QPrinter;
class QWidget;

namespace zt7 {

class Dialogs;

// The lines of a job as the fixed-pitch page shows them: each TAB moves to the next tab stop,
// the stops set a column apart that is wider than the widest TAB-separated cell of the job
// (eight characters at least), so every cell stands under its title. A stop every eight
// characters would push a row's later cells one column right after a date of eight.
QStringList expand_tab_stops(const QStringList &lines);

// Paints the lines of a job onto a printer the caller set up, as the line printer prints them:
// fixed-pitch, TABs at the job's stops, a new page when one is full. With wrapPoints the font
// keeps that size and a line wider than the page goes on in the rows below it (Printer::wrapLines);
// with 0 the font shrinks to the widest line. False, with *error, when the device does not start
// or fails.
bool paint_lines(QPrinter &printer, const QStringList &lines, QString *error = nullptr, qreal wrapPoints = 0,
                 Language language = Language::English);

// Whether the bytes are a whole PDF as Qt's PDF printer writes it: its trailer is there and
// points at its cross-reference table, so no byte before it went missing.
bool pdf_is_whole(const QByteArray &pdf);

// Paints the lines into the PDF file the printer is set to (PDF format, an output file name)
// through a temporary file: the file is written only with the whole PDF, and an earlier one of
// that name stays when it is not. False, with *error naming the file, otherwise.
bool paint_pdf_file(QPrinter &printer, const QStringList &lines, QString *error = nullptr,
                    qreal wrapPoints = 0, Language language = Language::English);

// What Qt's print preview asks to have painted: its pages, as the line printer prints them, or,
// when the operator prints from it into a PDF file, that file by paint_pdf_file (*error then
// says why it was not written).
void paint_preview_request(QPrinter &target, const QStringList &lines, QString *error, qreal wrapPoints = 0,
                           Language language = Language::English);

// Shows the lines of a job in Qt's print preview, from which the operator prints them on any
// printer or into a PDF; returns when the preview is closed, with why a PDF printed from it was
// not written (empty when none failed).
QString show_print_preview(const QStringList &lines, QWidget *parent, qreal wrapPoints = 0,
                           Language language = Language::English);

class QtPrinter final : public Printer
{
public:
    explicit QtPrinter(Dialogs &dialogs) : dialogs_(dialogs) {}

    // The language the printer's errors are told in follows the program's (the context's), when
    // it is given one; English otherwise.
    void followLanguage(const Language *language) { language_ = language; }

    void printLine(const QString &line) override;
    void wrapLines(qreal pointSize) override { wrapPoints_ = pointSize; }
    bool endJob() override;
    QString errorText() const override { return error_; }

    // The lines of the job not yet sent.
    const QStringList &pendingLines() const { return lines_; }

private:
    Language language() const { return language_ ? *language_ : Language::English; }

    Dialogs &dialogs_;
    const Language *language_ = nullptr;
    QStringList lines_;
    qreal wrapPoints_ = 0;
    QString error_;
};

} // namespace zt7
