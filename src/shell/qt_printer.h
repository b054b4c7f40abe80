#pragma once
// The line printer as the operator has it: the lines of a job go to the default printer in a
// fixed-pitch font, a page at a time. On a machine without a printer the job is written into a
// PDF file whose name the operator chooses.

#include "shell/printer.h"

#include <QStringList>

class QPrinter;
class QWidget;

namespace zt7 {

class Dialogs;

// The lines of a job as the fixed-pitch page shows them: each TAB moves to the next tab stop,
// the stops set a column apart that is wider than the widest TAB-separated cell of the job
// (eight characters at least), so every cell stands under its title. A stop every eight
// characters would push a row's later cells one column right after a date of eight.
QStringList expandTabStops(const QStringList &lines);

// Paints the lines of a job onto a printer the caller set up, as the line printer prints them:
// fixed-pitch, TABs at the job's stops, a new page when one is full. False, with *error, when the
// device does not start or fails.
bool paint_lines(QPrinter &printer, const QStringList &lines, QString *error = nullptr);

// Shows the lines of a job in Qt's print preview, from which the operator prints them on any
// printer or into a PDF; returns when the preview is closed.
void show_print_preview(const QStringList &lines, QWidget *parent);

class QtPrinter final : public Printer
{
public:
    explicit QtPrinter(Dialogs &dialogs) : dialogs_(dialogs) {}

    void printLine(const QString &line) override;
    bool endJob() override;
    QString errorText() const override { return error_; }

    // The lines of the job not yet sent.
    const QStringList &pendingLines() const { return lines_; }

private:
    Dialogs &dialogs_;
    QStringList lines_;
    QString error_;
};

} // namespace zt7
