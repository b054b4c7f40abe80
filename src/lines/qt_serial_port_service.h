#pragma once
// The serial line on QSerialPort, used blocking from the one user-interface thread: the port is
// opened and closed around each exchange and never runs on the event loop.

#include "link/line_provider.h"
#include "link/line_settings.h"

#include <QSerialPort>

namespace zt7 {

class QtSerialPortService final : public DeviceLine
{
public:
    // What Qt may keep of received data at a time, as on the network line: each read of the
    // transport takes at most this much, so a line that floods faster than it is read cannot
    // pile up behind one read. A megabyte is five minutes of the instrument's line.
    static constexpr qint64 kReadBufferBytes = 1 << 20;

    QtSerialPortService();
    ~QtSerialPortService() override;

    // A new number opens its own device again (see setDevice).
    void setPortNumber(int n) override;
    int portNumber() const override { return number_; }
    void setDevice(const QString &device) override { device_ = device; }
    // Settings that do not read (see parse_line_settings) make open() fail until good ones come.
    void setSettings(const QString &settings) override;

    bool open() override;
    void close() override;
    bool isOpen() const override;
    void clearBuffers() override;
    bool write(const QByteArray &data) override;
    QByteArray readAll() override;
    bool waitForData(int timeoutMs) override;
    void endLink() override { close(); }
    // A serial line has no other side that could close it.
    bool closedByPeer() const override { return false; }

    QString deviceName() const override { return device_.isEmpty() ? device_for_port(number_) : device_; }
    PortError lastError() const override { return error_; }
    QString lastErrorText() const override { return errorText_; }

private:
    void noteOpenFailure(const QString &device);

    QSerialPort port_;
    int number_ = 1;
    QString device_;
    // Empty when the last settings given did not read: then the port refuses to open rather
    // than run the line in a framing nobody asked for.
    std::optional<LineSettings> settings_ = LineSettings{};
    QString settingsText_ = QStringLiteral("38400,n,8,2");
    PortError error_ = PortError::None;
    QString errorText_;
};

} // namespace zt7
