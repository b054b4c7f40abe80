#pragma once
// The line printer as the operator has it: the lines of a job go to the default printer in a
// fixed-pitch font, a page at a time. On a machine without a printer the job is written into a
// PDF file whose name the operator chooses.

#include "shell/printer.h"

#include <QStringList>

class QPrinter;

namespace zt7 {

class Dialogs;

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
