#pragma once
// A line printer: lines of text, then the end of the job. The real one prints on the default
// printer, or into a PDF when the machine has none; tests capture the lines.

#include <QString>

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

} // namespace zt7
