/*
 * Forwards each port call to one of several lines, chosen anew each time from the device name in
 * target_. resolve() sets that target and readies the line for it; it runs at a port choice, or at
 * the first open() if none came before. Lines obtained from the provider are kept and pointed at
 * the new device on later choices. A missing adapter is refused in open() itself, before a line is
 * asked.
 */
#include "link/port_router.h"

#include "link/network_address.h"

#include <utility>

namespace zt7 {

// Lets line() return a reference in all cases, so the forwarding methods need no null check. With
// an empty reason it reports no error; provided() gives it one when a line is refused.
class PortRouter::Unavailable final : public SerialPortService
{
public:
    void setPortNumber(int n) override { number_ = n; }
    int portNumber() const override { return number_; }
    void setSettings(const QString &) override {}
    bool open() override { return false; }
    void close() override {}
    bool isOpen() const override { return false; }
    void clearBuffers() override {}
    bool write(const QByteArray &) override { return false; }
    QByteArray readAll() override { return {}; }
    bool waitForData(int) override { return false; }
    void endLink() override {}
    bool closedByPeer() const override { return false; }
    QString deviceName() const override { return device_; }
    PortError lastError() const override { return why_.isEmpty() ? PortError::None : PortError::Unavailable; }
    QString lastErrorText() const override
    {
        return why_.isEmpty() ? QString() : device_ + QStringLiteral(": ") + why_;
    }

    void refuse(const QString &device, const QString &why)
    {
        device_ = device;
        why_ = why;
    }

private:
    int number_ = 1;
    QString device_;
    QString why_;
};

PortRouter::PortRouter(LineProvider &lines, Resolver resolve)
    : lines_(lines), resolve_(std::move(resolve)), unavailable_(std::make_unique<Unavailable>())
{
}

PortRouter::~PortRouter() = default;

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
    // Kept as well as passed on, since a serial line may be created later and provided() then
    // hands it these settings.
    settings_ = settings;
    if (serial_)
        serial_->setSettings(settings);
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
    // Wipes the reason left by an earlier port choice. It must come before provided(), which may
    // write a new one.
    unavailable_->refuse(target_.device, QString());
    if (target_.device.isEmpty())
        return;
    // Called for its effect: it creates the line if need be, so that the pointers tested below are
    // set before the device is handed over. A refusal leaves them null.
    provided(target_.device);
    if (is_network_device(target_.device)) {
        if (network_)
            network_->setAddress(target_.device);
        return;
    }
    // An existing serial line gets the device even when the terminal line will serve it, as with
    // /dev/ttyUSB0; line() makes the choice.
    if (serial_)
        serial_->setDevice(target_.device);
#ifdef Q_OS_UNIX
    tty_.setDevice(target_.device);
#endif
}

SerialPortService *PortRouter::provided(const QString &device)
{
    QString why;
    if (is_network_device(device)) {
        // A refusal leaves the pointer null, so the next port choice that needs this line asks the
        // provider again.
        if (!network_) {
            network_ = lines_.networkLine(&why);
            if (network_)
                network_->setPortNumber(number_);
        }
        if (network_)
            return network_.get();
    } else {
#ifdef Q_OS_UNIX
        if (isTerminalDevice(device))
            return &tty_;
#endif
        if (!serial_) {
            serial_ = lines_.serialLine(&why);
            if (serial_) {
                serial_->setPortNumber(number_);
                serial_->setSettings(settings_);
            }
        }
        if (serial_)
            return serial_.get();
    }
    unavailable_->refuse(device, why);
    return nullptr;
}

void PortRouter::setPortNumber(int n)
{
    // close() finds its line through target_, so it must run before resolve() changes the target;
    // afterwards it could reach a different line and leave the old one open.
    close();
    number_ = n;
    if (serial_)
        serial_->setPortNumber(n);
#ifdef Q_OS_UNIX
    tty_.setPortNumber(n);
#endif
    if (network_)
        network_->setPortNumber(n);
    unavailable_->setPortNumber(n);
    resolve();
}

SerialPortService &PortRouter::line()
{
    // The const overload makes the choice, so both agree. Casting the result back is allowed
    // because this object is not const here.
    return const_cast<SerialPortService &>(std::as_const(*this).line());
}

const SerialPortService &PortRouter::line() const
{
    // Only resolve() asks the provider: a line not had yet is the one that refuses.
    if (is_network_device(target_.device))
        return network_ ? *network_ : static_cast<const SerialPortService &>(*unavailable_);
#ifdef Q_OS_UNIX
    if (isTerminalDevice(target_.device))
        return tty_;
#endif
    return serial_ ? *serial_ : static_cast<const SerialPortService &>(*unavailable_);
}

bool PortRouter::open()
{
    if (!resolved_)
        resolve();
    // Noted at each open() so that lastError() and lastErrorText() can explain a refusal in which
    // no line took part.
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
    // Before the first resolve() target_ is blank, and a const method cannot fill it, so the
    // number's own device is named.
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
