#pragma once
// What an exchange shows while it runs: the main window's progress bar, its pointer and the
// connection label, and the word to the operator when the transport cuts an answer that would
// not end. The main window implements it; tests record it.

#include <QColor>
#include <QString>

namespace zt7 {

// Why an answer was cut while the instrument was still sending, or could never be finished.
enum class EndlessReply {
    Trickle,    // it kept coming, too slowly to be a listing at line speed, past its time-out
    TooLong,    // it passed the size no listing of the instrument reaches
    LineClosed, // the other side closed the network line before the answer was complete
};

class LinkView
{
public:
    virtual ~LinkView() = default;
    virtual void showProgress() = 0; // makes the bar visible; it is never hidden again
    virtual int progressValue() const = 0;
    virtual int progressMaximum() const = 0;
    virtual void setProgressValue(int value) = 0;
    virtual void setBusyPointer(bool busy) = 0; // hourglass while an exchange runs
    virtual void setPortState(const QString &caption, const QColor &colour) = 0;
    // The link has just been declared lost for this reason; the operator is told why, since the
    // red label alone would look like a cable fault.
    virtual void tellEndlessReply(EndlessReply why, const QString &command) = 0;
};

} // namespace zt7
