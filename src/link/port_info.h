#pragma once
// The serial devices present on this machine, as the port window lists them. A USB adapter's
// /dev/ttyUSB number changes with the order things are plugged in; its stable name (the link
// udev makes for it in /dev/serial/by-id, from its maker, model and serial number) does not,
// so assignments are kept by that name. Tests put a fake list behind the same call; the
// machine's own list is lines/qt_port_info.h.

#include <QHash>
#include <QList>
#include <QString>

namespace zt7 {

struct SerialAdapter
{
    QString device; // what to open, e.g. /dev/ttyUSB0
    QString description;
    QString manufacturer;
    QString serialNumber;
    // The /dev/serial/by-id name; a device without one (a built-in port) goes by its own path.
    QString stableName;
};

class PortInfoService
{
public:
    virtual ~PortInfoService() = default;
    virtual QList<SerialAdapter> adapters() const = 0;
};

// The links in folder, keyed by the canonical path of the device each one resolves to: Qt has
// no call that gives a port's by-id name. Links that lead nowhere are left out.
QHash<QString, QString> stable_names_in(const QString &folder);

} // namespace zt7
