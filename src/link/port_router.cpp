#include "link/port_router.h"

#include "link/network_address.h"

namespace zt7 {

PortRouter::PortRouter(Resolver resolve) : resolve_(std::move(resolve)) {}

bool PortRouter::isTerminalDevice(const QString &device)
{
#ifdef Q_OS_UNIX
    return device.startsWith(u'/');
#else
    Q_UNUSED(device);
    return false;
#endif
}

void PortRouter::setSettings(const QString &settings)
{
    serial_.setSettings(settings);
#ifdef Q_OS_UNIX
    tty_.setSettings(settings);
#endif
}

void PortRouter::resolve()
{
    if (resolve_) {
        target_ = resolve_(number_);
    } else {
        target_ = PortTarget{};
        target_.device = device_for_port(number_);
    }
    resolved_ = true;
    if (is_network_device(target_.device))
        network_.setAddress(target_.device);
    else if (!target_.device.isEmpty()) {
        serial_.setDevice(target_.device);
#ifdef Q_OS_UNIX
        tty_.setDevice(target_.device);
#endif
    }
}

void PortRouter::setPortNumber(int n)
{
    close();
    number_ = n;
    serial_.setPortNumber(n);
#ifdef Q_OS_UNIX
    tty_.setPortNumber(n);
#endif
    network_.setPortNumber(n);
    resolve();
}

SerialPortService &PortRouter::line()
{
    if (is_network_device(target_.device))
        return network_;
#ifdef Q_OS_UNIX
    if (isTerminalDevice(target_.device))
        return tty_;
#endif
    return serial_;
}

const SerialPortService &PortRouter::line() const
{
    if (is_network_device(target_.device))
        return network_;
#ifdef Q_OS_UNIX
    if (isTerminalDevice(target_.device))
        return tty_;
#endif
    return serial_;
}

bool PortRouter::open()
{
    if (!resolved_)
        resolve();
    missingRefused_ = target_.missing();
    if (missingRefused_)
        return false;
    return line().open();
}

void PortRouter::close()
{
    line().close();
}

bool PortRouter::isOpen() const
{
    return line().isOpen();
}

void PortRouter::clearBuffers()
{
    line().clearBuffers();
}

bool PortRouter::write(const QByteArray &data)
{
    return line().write(data);
}

QByteArray PortRouter::readAll()
{
    return line().readAll();
}

bool PortRouter::waitForData(int timeoutMs)
{
    return line().waitForData(timeoutMs);
}

void PortRouter::endLink()
{
    line().endLink();
}

bool PortRouter::closedByPeer() const
{
    return line().closedByPeer();
}

QString PortRouter::deviceName() const
{
    if (!resolved_)
        return device_for_port(number_);
    return target_.missing() ? target_.adapter : target_.device;
}

PortError PortRouter::lastError() const
{
    return missingRefused_ ? PortError::NotFound : line().lastError();
}

QString PortRouter::lastErrorText() const
{
    if (missingRefused_)
        return QStringLiteral("the adapter %1 is not plugged in").arg(target_.adapter);
    return line().lastErrorText();
}

} // namespace zt7
