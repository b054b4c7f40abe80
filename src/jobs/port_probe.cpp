#include "jobs/port_probe.h"

#include "core/own_messages.h"
#include "instrument/commands.h"
#include "instrument/firmware_rules.h"
#include "jobs/port_host.h"
#include "link/device_lock.h"
#include "link/line_drain.h"
#include "link/link_view.h"
#include "link/modulo1.h"
#include "link/port_caption.h"
#include "link/port_map.h"
#include "link/serial_port_service.h"

#include <QColor>
#include <QFileInfo>

namespace zt7 {

namespace {

const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);

void refuse(int n, Modulo1 &link, LinkView &view)
{
    link.port_connected = false;
    view.setPortState(port_caption(n, false), kRed);
}

// Why the device could not be opened, without the device name the error text starts with.
QString reason(const SerialPortService &port)
{
    const QString text = port.lastErrorText();
    const QString prefix = port.deviceName() + QStringLiteral(": ");
    return text.startsWith(prefix) ? text.mid(prefix.size()) : text;
}

enum class Probe { PortChoice, Reconnect };

ProbeResult probe(int n, Modulo1 &link, SerialPortService &port, LinkView &view, PortHost &host,
                  const PortMap *map, Probe kind)
{
    link.port_connected = false;
    if (port.isOpen())
        port.close();
    host.setFirmwareAnswer(QString());

    port.setPortNumber(n);

    // Another program's meter is not touched: not even opened, since opening a network line
    // takes the server's one connection from the program that holds it.
    if (DeviceLock *lock = host.deviceLock()) {
        if (lock->take(port.deviceName()) == DeviceLock::Result::HeldByOther) {
            refuse(n, link, view);
            const QString device = port.deviceName();
            host.tellOperator(lock->holderPid() > 0
                                  ? own_message("device_locked_pid", host.probeLanguage())
                                        .arg(device)
                                        .arg(lock->holderPid())
                                  : own_message("device_locked", host.probeLanguage()).arg(device),
                              QStringLiteral("Error"));
            return ProbeResult::Locked;
        }
    }

    // A number that names no device, one this user may not open, or a network line nobody
    // answers cannot reach an instrument: say so now rather than after three probes and their
    // six seconds. Only a number that names no device ends before the switch to English; a
    // device that exists but does not open (its access refused, a network server that refuses
    // the connection or does not answer) is a line that does not answer the probe.
    const bool opened = port.open();
    if (!opened) {
        const PortError error = port.lastError();
        if (error == PortError::NotFound || error == PortError::Permission ||
            error == PortError::Unreachable || error == PortError::Unavailable) {
            refuse(n, link, view);
            if (error != PortError::NotFound)
                host.setLanguage(Language::English);
            if (error == PortError::Permission) {
                const QString device = port.deviceName();
                const QString group = QFileInfo(device).group();
                const QString owner = group.isEmpty() ? QStringLiteral("dialout") : group;
                host.tellOperator(
                    own_message("device_access_refused", host.probeLanguage()).arg(device, owner),
                    QStringLiteral("Error"));
            } else if (error == PortError::Unreachable) {
                host.tellOperator(own_message("network_unreachable", host.probeLanguage())
                                      .arg(port.deviceName(), reason(port)),
                                  QStringLiteral("Error"));
            } else if (error == PortError::Unavailable) {
                host.tellOperator(own_message("line_unavailable", host.probeLanguage())
                                      .arg(port.deviceName(), reason(port)),
                                  QStringLiteral("Error"));
            } else if (map && map->target(n).missing()) {
                host.tellOperator(
                    own_message("adapter_missing", host.probeLanguage()).arg(map->target(n).adapter).arg(n),
                    QStringLiteral("Error"));
            }
            return ProbeResult::NotOpened;
        }
    }

    link.port_connected = true;
    // The port window speaks English only, and a port choice switches the messages to English.
    host.setLanguage(Language::English);

    // A late answer waiting on the line would be read as the answer to the probe. On a network
    // line this runs on the connection the probe then uses.
    if (opened)
        drain_stale_input(port, link.clock());
    port.close();

    link.cmd_text = cmd::atten_query();
    link.send_command();
    const bool answered = !link.reply_text.isEmpty();
    if (answered) {
        link.port_connected = true;
        view.setPortState(port_caption(n, true), kGreen);
    } else {
        // An answer that came but was empty (the late "OK" of another command, say) leaves the
        // transport's link up: the label, port_connected and the measurement passes that
        // follow it must all say the same.
        link.port_connected = false;
        if (port.isOpen())
            port.close();
        view.setPortState(port_caption(n, false), kRed);
    }

    link.cmd_text = cmd::ver_query();
    link.send_command();
    if (kind == Probe::PortChoice)
        host.setFrameCaption(host.frameCaption() + QStringLiteral(" ") + firmware_shown(link.reply_text));
    if (link.last_exchange_done())
        host.setFirmwareAnswer(firmware_shown(link.reply_text));
    view.setProgressValue(0);

    if (const std::optional<bool> enable = locator_button_state(link.reply_text))
        host.setLocatorButtonEnabled(*enable);
    return answered ? ProbeResult::Connected : ProbeResult::NotConnected;
}

} // namespace

ProbeResult probe_port(int n, Modulo1 &link, SerialPortService &port, LinkView &view, PortHost &host,
                       const PortMap *map)
{
    return probe(n, link, port, view, host, map, Probe::PortChoice);
}

ProbeResult reconnect_port(Modulo1 &link, SerialPortService &port, LinkView &view, PortHost &host,
                           const PortMap *map)
{
    return probe(port.portNumber(), link, port, view, host, map, Probe::Reconnect);
}

} // namespace zt7
