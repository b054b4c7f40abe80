#pragma once
// The program's serial port: one seam for every kind of line. Each port choice resolves the
// number to its device (through the port map when there is one) and sends the exchanges to the
// line that device needs: a device path of this machine (/dev/...) to the terminal device
// itself, tcp://HOST:PORT to the network line, any other name (COM3 on Windows) to Qt's serial
// port. A number whose assigned adapter is missing opens nothing.

#include "link/network_port_service.h"
#include "link/port_map.h"
#include "link/qt_serial_port_service.h"
#include "link/tty_line_service.h"

#include <functional>

namespace zt7 {

class PortRouter final : public SerialPortService
{
public:
    using Resolver = std::function<PortTarget(int n)>;

    // Without a resolver a number opens device_for_port(n).
    explicit PortRouter(Resolver resolve = {});

    // Resolves the number anew: an adapter plugged in elsewhere is found again, and a network
    // line starts a fresh connection.
    void setPortNumber(int n) override;
    int portNumber() const override { return number_; }
    void setSettings(const QString &settings) override;

    bool open() override;
    void close() override;
    bool isOpen() const override;
    void clearBuffers() override;
    bool write(const QByteArray &data) override;
    QByteArray readAll() override;
    bool waitForData(int timeoutMs) override;
    void endLink() override;
    bool closedByPeer() const override;

    // The device the chosen number opens; the adapter's stable name when it is missing.
    QString deviceName() const override;
    PortError lastError() const override;
    QString lastErrorText() const override;

    // Where the chosen number leads, as resolved at the last port choice.
    const PortTarget &target() const { return target_; }
    NetworkPortService &network() { return network_; }

    // True when a device is opened as a terminal device of this machine, rather than through
    // Qt's serial port.
    static bool isTerminalDevice(const QString &device);

private:
    SerialPortService &line();
    const SerialPortService &line() const;
    void resolve();

    Resolver resolve_;
    QtSerialPortService serial_;
#ifdef Q_OS_UNIX
    TtyLineService tty_;
#endif
    NetworkPortService network_;
    PortTarget target_;
    int number_ = 1;
    bool resolved_ = false;
    bool missingRefused_ = false;
};

} // namespace zt7
