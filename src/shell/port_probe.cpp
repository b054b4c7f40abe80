#include "shell/port_probe.h"

#include "instrument/commands.h"
#include "instrument/firmware_rules.h"
#include "link/link_view.h"
#include "link/modulo1.h"
#include "link/port_caption.h"
#include "link/port_map.h"
#include "link/serial_port_service.h"
#include "shell/own_messages.h"
#include "shell/port_host.h"

#include <QColor>
#include <QFileInfo>

namespace zt7 {

namespace {

const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);
// The port window speaks English only, and a port choice switches the messages to English.
constexpr int kEnglish = 0;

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

} // namespace

void probe_port(int n, Modulo1 &link, SerialPortService &port, LinkView &view, PortHost &host,
                const PortMap *map)
{
    link.port_connected = false;
    if (port.isOpen())
        port.close();

    port.setPortNumber(n);

    // A number that names no device, one this user may not open, or a network line nobody
    // answers cannot reach an instrument: say so now rather than after three probes and their
    // six seconds.
    if (!port.open()) {
        const PortError error = port.lastError();
        if (error == PortError::NotFound || error == PortError::Permission ||
            error == PortError::Unreachable) {
            refuse(n, link, view);
            if (error == PortError::Permission) {
                const QString device = port.deviceName();
                const QString group = QFileInfo(device).group();
                const QString owner = group.isEmpty() ? QStringLiteral("dialout") : group;
                host.tellOperator(
                    QStringLiteral("Access to %1 was refused.\n"
                                   "The device belongs to the group \"%2\": add your user to it, "
                                   "for example with\n    sudo usermod -aG %2 $USER\n"
                                   "then log out and in again.")
                        .arg(device, owner),
                    QStringLiteral("Error"));
            } else if (error == PortError::Unreachable) {
                host.tellOperator(
                    own_message("network_unreachable", kEnglish).arg(port.deviceName(), reason(port)),
                    QStringLiteral("Error"));
            } else if (map && map->target(n).missing()) {
                host.tellOperator(own_message("adapter_missing", kEnglish).arg(map->target(n).adapter).arg(n),
                                  QStringLiteral("Error"));
            }
            return;
        }
    }
    port.close();

    link.port_connected = true;
    host.setLanguage(0);

    link.cmd_text = cmd::atten_query();
    link.send_command();
    if (!link.reply_text.isEmpty()) {
        link.port_connected = true;
        view.setPortState(port_caption(n, true), kGreen);
    } else {
        if (port.isOpen())
            port.close();
        view.setPortState(port_caption(n, false), kRed);
    }

    link.cmd_text = cmd::ver_query();
    link.send_command();
    host.setFrameCaption(host.frameCaption() + QStringLiteral(" ") + link.reply_text);
    view.setProgressValue(0);

    if (const std::optional<bool> enable = locator_button_state(link.reply_text))
        host.setLocatorButtonEnabled(*enable);
}

} // namespace zt7
