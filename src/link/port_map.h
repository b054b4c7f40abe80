#pragma once
// Which device a port number opens. $ZT7_COM<n> wins; otherwise an adapter the operator assigned
// to the number in the port window, found again by its stable name wherever it is plugged in;
// otherwise the number's standard device (/dev/ttyS<n-1>, COM<n>). An assigned adapter that is
// not plugged in is missing: the number opens nothing rather than some other device.
// Assignments are kept in the program's settings, by stable name, from one run to the next.

#include "link/port_info.h"

#include <QMap>
#include <QString>

class QSettings;

namespace zt7 {

struct PortTarget
{
    enum class Source { Environment, Adapter, Standard };
    Source source = Source::Standard;
    QString device;  // what the number opens; empty when its adapter is missing
    QString adapter; // the stable name assigned to the number, when one is
    bool missing() const { return source == Source::Adapter && device.isEmpty(); }
};

class PortMap
{
public:
    PortMap(const PortInfoService &info, QSettings &settings);
    // Without settings (the file could not be read): assignments last for this run only.
    PortMap(const PortInfoService &info, QSettings *settings);

    PortTarget target(int n) const;
    // The serial devices present now.
    QList<SerialAdapter> adapters() const { return info_.adapters(); }
    // The stable name assigned to port n, empty when none. A kept name longer than a device
    // file's name can be is cut to that length: it names no adapter that could be present.
    QString assignment(int n) const;
    // Assigns port n to the adapter of this stable name; an empty name gives the number back
    // its standard device. Written to the settings at once.
    void assign(int n, const QString &stableName);

    // The settings key of port n's assignment.
    static QString settingsKey(int n);
    // The longest stable name: a file name in /dev/serial/by-id (NAME_MAX).
    static constexpr qsizetype kMaxStableName = 255;

private:
    const PortInfoService &info_;
    QSettings *settings_;
    QMap<int, QString> session_; // the assignments when there are no settings
};

} // namespace zt7
