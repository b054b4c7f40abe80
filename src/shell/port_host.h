#pragma once
// What choosing a port changes outside the port window: the main window's caption, the
// satellite-locator toolbar button, the message language, and a word to the operator when the
// device cannot be opened. The main window implements it.

#include <QString>

namespace zt7 {

class PortHost
{
public:
    virtual ~PortHost() = default;
    virtual QString frameCaption() const = 0;
    virtual void setFrameCaption(const QString &caption) = 0;
    virtual void setLocatorButtonEnabled(bool on) = 0;
    virtual bool isLocatorButtonEnabled() const = 0;
    virtual void setLanguage(int language) = 0;
    virtual void tellOperator(const QString &text, const QString &title) = 0;
};

} // namespace zt7
