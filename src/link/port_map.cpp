/*
 * Decides what a port number opens and keeps the operator's assignments. target() tries its
 * sources in order of rank and records which one decided; assign() and assignment() share one
 * store, the settings when there are some, else the session map.
 */
#include "link/port_map.h"

#include "link/serial_port_service.h"

#include <QSettings>

namespace zt7 {

PortMap::PortMap(const PortInfoService &info, QSettings &settings) : info_(info), settings_(&settings) {}

PortMap::PortMap(const PortInfoService &info, QSettings *settings) : info_(info), settings_(settings) {}

QString PortMap::settingsKey(int n)
{
    return QStringLiteral("ports/COM") + QString::number(n);
}

QString PortMap::assignment(int n) const
{
    const QString name = settings_ ? settings_->value(settingsKey(n)).toString() : session_.value(n);
    // A name of megabytes would take the port window seconds to lay out, every time.
    return name.left(kMaxStableName);
}

void PortMap::assign(int n, const QString &stableName)
{
    if (!settings_) {
        if (stableName.isEmpty())
            session_.remove(n);
        else
            session_.insert(n, stableName);
        return;
    }
    if (stableName.isEmpty())
        settings_->remove(settingsKey(n));
    else
        settings_->setValue(settingsKey(n), stableName);
    settings_->sync();
}

PortTarget PortMap::target(int n) const
{
    PortTarget t;
    // A variable set to nothing counts as unset. Here adapter stays empty and source is not
    // Adapter, so missing() is false.
    if (!qEnvironmentVariableIsEmpty(qPrintable(QStringLiteral("ZT7_COM") + QString::number(n)))) {
        t.source = PortTarget::Source::Environment;
        t.device = device_for_port(n);
        return t;
    }
    t.adapter = assignment(n);
    if (t.adapter.isEmpty()) {
        t.device = device_for_port(n);
        return t;
    }
    t.source = PortTarget::Source::Adapter;
    // The devices are listed anew on each call. Without a match device stays empty while source is
    // Adapter, the pair missing() tests for.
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
