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
    // From now to the end of the job the lines print at this size in the fixed-pitch font, and a
    // line wider than the page goes on in the rows below it. Without it the font starts at 10
    // points and shrinks until the widest line fits, so that a page of columns keeps each of its
    // rows on one printed line.
    virtual void wrapLines(qreal pointSize) = 0;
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
    void wrapLines(qreal pointSize) override { wrapPoints_ = pointSize; }
    bool endJob() override { return true; }
    QString errorText() const override { return {}; }
    const QStringList &lines() const { return lines_; }
    // The size wrapLines() asked for; 0 when the job shrinks to its widest line.
    qreal wrapPoints() const { return wrapPoints_; }

private:
    QStringList lines_;
    qreal wrapPoints_ = 0;
};

} // namespace zt7
