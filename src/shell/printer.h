#pragma once
// A line printer: lines of text, then the end of the job. The real one prints on the default
// printer, or into a PDF when the machine has none; tests capture the lines.

#include <QString>
#include <QStringList>

namespace zt7 {

class Printer
{
public:
    virtual ~Printer() = default;
    virtual void printLine(const QString &line) = 0; // an empty text prints an empty line
    // Sends the job. Returns false when nothing was printed (no printer and no PDF chosen, or the
    // device failed); errorText() then says why.
    virtual bool endJob() = 0;
    virtual QString errorText() const = 0;
};

// A child window with a print button (the Real Time page, the Download listing). print_lines
// writes the lines that button prints, in order, and does not end the job: the button ends it on
// the default printer, the main window's print preview shows the same lines first.
class PrintableWindow
{
public:
    virtual ~PrintableWindow() = default;
    virtual void print_lines(Printer &printer) = 0;
};

// A job that is only kept: the lines a window prints, for the preview.
class LineCollector final : public Printer
{
public:
    void printLine(const QString &line) override { lines_ << line; }
    bool endJob() override { return true; }
    QString errorText() const override { return {}; }
    const QStringList &lines() const { return lines_; }

private:
    QStringList lines_;
};

} // namespace zt7
