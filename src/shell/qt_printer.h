#pragma once
// The line printer as the operator has it: the lines of a job go to the default printer in a
// fixed-pitch font, a page at a time. On a machine without a printer the job is written into a
// PDF file whose name the operator chooses.

#include "shell/printer.h"

#include <QStringList>

class QPrinter;

namespace zt7 {

class Dialogs;

// The lines of a job as the fixed-pitch page shows them: each TAB moves to the next tab stop,
// the stops set a column apart that is wider than the widest TAB-separated cell of the job
// (eight characters at least), so every cell stands under its title. A stop every eight
// characters would push a row's later cells one column right after a date of eight.
QStringList expandTabStops(const QStringList &lines);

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
    bool paint(QPrinter &printer, const QString &target, const QStringList &lines);

    Dialogs &dialogs_;
    QStringList lines_;
    QString error_;
};

} // namespace zt7
