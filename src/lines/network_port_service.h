#pragma once
// A serial line behind a serial-to-network server: raw TCP to tcp://HOST:PORT, used blocking
// from the one user-interface thread, like the serial port.
//
// The transport opens and closes its port around every attempt. Such servers drop what comes
// between two connections and are slow to accept a new one, so this line keeps one connection
// for the session: open() connects only when no connection stands, and otherwise just marks the
// start of an exchange, dropping whatever arrived in between; close() marks its end and leaves
// the connection up. A new port number (a port choice, or Reconnect) starts a fresh connection.
// A connection the server closes is not made again behind the transport's back: the line is
// closed by its peer (closedByPeer()) until the next port choice.

#include "link/line_provider.h"
#include "link/network_address.h"

#include <QTcpSocket>

#include <optional>

namespace zt7 {

class NetworkPortService final : public NetworkLine
{
public:
    // How long a connection may take to come up: a box that is on the network answers within
    // milliseconds, and the operator is waiting in front of the port window.
    static constexpr int kConnectMs = 2000;
    // What Qt may keep of received data at a time. Qt also reads the socket whenever an event
    // loop runs (a message box's, say); without a bound a server that babbles would fill memory
    // behind the transport's back. A megabyte is five minutes of the instrument's line.
    static constexpr qint64 kReadBufferBytes = 1 << 20;

    NetworkPortService();
    ~NetworkPortService() override;

    void setAddress(const QString &device) override;
    QString address() const override { return device_; }
    void disconnectLine() override;
    bool isConnected() const override;

    // A new number ends the connection: choosing a port always starts afresh.
    void setPortNumber(int n) override;
    int portNumber() const override { return number_; }
    // Baud rate and framing are the server's to set on its serial side.
    void setSettings(const QString &) override {}

    bool open() override;
    void close() override;
    bool isOpen() const override { return open_; }
    void clearBuffers() override;
    bool write(const QByteArray &data) override;
    QByteArray readAll() override;
    bool waitForData(int timeoutMs) override;
    void endLink() override { disconnectLine(); }
    bool closedByPeer() const override;

    QString deviceName() const override { return device_; }
    PortError lastError() const override { return error_; }
    QString lastErrorText() const override { return errorText_; }

private:
    bool connectLine();
    void dropReceived();

    QTcpSocket socket_;
    QString device_;
    std::optional<NetworkAddress> address_;
    int number_ = 1;
    bool open_ = false;
    // A connection was made for this session and the program has not ended it since; the server
    // may have closed it.
    bool session_ = false;
    PortError error_ = PortError::None;
    QString errorText_;
};

} // namespace zt7
