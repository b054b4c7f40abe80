#pragma once
// What an exchange shows while it runs: the main window's progress bar, its pointer and the
// connection label. The main window implements it; tests record it.

#include <QColor>
#include <QString>

namespace zt7 {

class LinkView
{
public:
    virtual ~LinkView() = default;
    virtual void showProgress() = 0;           // makes the bar visible; it is never hidden again
    virtual int progressValue() const = 0;
    virtual int progressMaximum() const = 0;
    virtual void setProgressValue(int value) = 0;
    virtual void setBusyPointer(bool busy) = 0; // hourglass while an exchange runs
    virtual void setPortState(const QString &caption, const QColor &colour) = 0;
};

} // namespace zt7
