#include "link/port_map.h"

#include "link/serial_port_service.h"

#include <QSettings>

namespace zt7 {

PortMap::PortMap(const PortInfoService &info, QSettings &settings) : info_(info), settings_(settings) {}

QString PortMap::settingsKey(int n)
{
    return QStringLiteral("ports/COM") + QString::number(n);
}

QString PortMap::assignment(int n) const
{
    return settings_.value(settingsKey(n)).toString();
}

void PortMap::assign(int n, const QString &stableName)
{
    if (stableName.isEmpty())
        settings_.remove(settingsKey(n));
    else
        settings_.setValue(settingsKey(n), stableName);
    settings_.sync();
}

PortTarget PortMap::target(int n) const
{
    PortTarget t;
    if (!qEnvironmentVariableIsEmpty(qPrintable(QStringLiteral("ZT7_COM") + QString::number(n)))) {
        t.source = PortTarget::Source::Environment;
        t.device = deviceForPort(n);
        return t;
    }
    t.adapter = assignment(n);
    if (t.adapter.isEmpty()) {
        t.device = deviceForPort(n);
        return t;
    }
    t.source = PortTarget::Source::Adapter;
    const QList<SerialAdapter> present = info_.adapters();
    for (const SerialAdapter &a : present) {
        if (a.stableName == t.adapter) {
            t.device = a.device;
            break;
        }
    }
    return t;
}

} // namespace zt7
