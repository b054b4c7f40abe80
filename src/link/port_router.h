#pragma once
// The program's serial port: one seam for every kind of line. Each port choice resolves the
// number to its device (through the port map when there is one) and sends the exchanges to the
// line that device needs: a device path of this machine (/dev/...) to the terminal device
// itself, tcp://HOST:PORT to the network line, any other name (COM3 on Windows) to Qt's serial
// port. A number whose assigned adapter is missing opens nothing. The network line and Qt's
// serial port come from a line provider the first time a port choice needs one of them; when the
// provider cannot give it, that port refuses to open and says why.

#include "link/line_provider.h"
#include "link/port_map.h"
#include "link/tty_line_service.h"

#include <functional>
#include <memory>

namespace zt7 {

class PortRouter final : public SerialPortService
{
public:
    using Resolver = std::function<PortTarget(int n)>;

    // Without a resolver a number opens device_for_port(n).
    explicit PortRouter(LineProvider &lines, Resolver resolve = {});
    ~PortRouter() override;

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
    // The network line, once a port choice has needed one; null before.
    NetworkLine *network() { return network_.get(); }

    // True when a device is opened as a terminal device of this machine, rather than through
    // Qt's serial port.
    static bool isTerminalDevice(const QString &device);

private:
    // Stands for a line the provider could not give: it never opens, and says why.
    class Unavailable;

    SerialPortService &line();
    const SerialPortService &line() const;
    void resolve();
    // The line device needs, asked of the provider the first time; null when it refused.
    SerialPortService *provided(const QString &device);

    LineProvider &lines_;
    Resolver resolve_;
    std::unique_ptr<DeviceLine> serial_;
#ifdef Q_OS_UNIX
    TtyLineService tty_;
#endif
    std::unique_ptr<NetworkLine> network_;
    std::unique_ptr<Unavailable> unavailable_;
    QString settings_ = QStringLiteral("38400,n,8,2");
    PortTarget target_;
    int number_ = 1;
    bool resolved_ = false;
    bool missingRefused_ = false;
};

} // namespace zt7
