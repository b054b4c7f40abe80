/*
 * Lists the serial ports Qt reports, each paired with its stable name from the by-id folder, in
 * order of device path.
 */
#include "lines/qt_port_info.h"

#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>

namespace zt7 {

QtPortInfoService::QtPortInfoService(QString byIdFolder) : byIdFolder_(std::move(byIdFolder)) {}

QList<SerialAdapter> QtPortInfoService::adapters() const
{
    const QHash<QString, QString> names = stable_names_in(byIdFolder_);
    QList<SerialAdapter> found;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        SerialAdapter a;
        a.device = info.systemLocation();
        a.description = info.description();
        a.manufacturer = info.manufacturer();
        a.serialNumber = info.serialNumber();
        // The lookup goes by canonical path, so a symlinked location still matches; when the path
        // does not resolve, the location itself is the key. A device without an entry keeps its
        // location as stable name.
        const QString canonical = QFileInfo(a.device).canonicalFilePath();
        a.stableName = names.value(canonical.isEmpty() ? a.device : canonical, a.device);
        found << a;
    }
    // Plain text order: /dev/ttyUSB10 comes before /dev/ttyUSB2.
    std::sort(found.begin(), found.end(),
              [](const SerialAdapter &x, const SerialAdapter &y) { return x.device < y.device; });
    return found;
}

} // namespace zt7
