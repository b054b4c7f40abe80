#pragma once
// What choosing a port changes outside the port window: the main window's caption, the
// satellite-locator toolbar button, the message language, the firmware answer the report names,
// and a word to the operator when the device cannot be opened. The main window implements it.

#include "core/language.h"

#include <QString>

namespace zt7 {

class DeviceLock;

class PortHost
{
public:
    virtual ~PortHost() = default;
    virtual QString frameCaption() const = 0;
    virtual void setFrameCaption(const QString &caption) = 0;
    virtual void setLocatorButtonEnabled(bool on) = 0;
    virtual bool isLocatorButtonEnabled() const = 0;
    virtual void setLanguage(Language language) = 0;
    // The instrument's answer to the firmware query of the last probe; empty when that probe
    // read none. The caption may hold several (each port choice appends one); this is one.
    virtual void setFirmwareAnswer(const QString &answer) = 0;
    virtual void tellOperator(const QString &text, const QString &title) = 0;
    // The lock that keeps other programs off the meter this program probed, held from the probe
    // until another port is chosen; nullptr when this host takes none.
    virtual DeviceLock *deviceLock() { return nullptr; }
    // The language of the probe's own messages: the port window speaks English.
    virtual Language probeLanguage() const { return Language::English; }
};

} // namespace zt7
