#pragma once
// The serial line on a terminal device of this machine (/dev/ttyS0, /dev/ttyUSB0, a
// pseudo-terminal), driven straight through the system's calls from the one user-interface
// thread. The transport opens and closes the line around every exchange, so opening it costs
// only what the line needs: the device opened without becoming our controlling terminal, its
// settings written only when they differ from what it already holds, both buffers dropped.
//
// It takes no lock file of its own at each open: another program is kept off the meter for the
// whole session by the device lock taken at the probe, and while an exchange runs the device is
// held for exclusive use, so that a second program opening it in the middle of one is refused.

#include "link/line_settings.h"
#include "link/serial_port_service.h"

#include <optional>

namespace zt7 {

class TtyLineService final : public SerialPortService
{
public:
    // What one readAll() takes at most, as on the other lines: a line that floods faster than
    // it is read cannot pile up behind one read. A megabyte is five minutes of the
    // instrument's line.
    static constexpr qsizetype kReadBufferBytes = 1 << 20;
    // How long a write may wait for room in the transmit buffer before it counts as failed.
    // Without flow control the buffer always drains at line speed; only a line that has
    // stopped taking characters fills it.
    static constexpr int kWriteWaitMs = 200;

    TtyLineService();
    ~TtyLineService() override;
    TtyLineService(const TtyLineService &) = delete;
    TtyLineService &operator=(const TtyLineService &) = delete;

    // A new number opens its own device again (see setDevice).
    void setPortNumber(int n) override;
    int portNumber() const override { return number_; }
    // Opens this device for the current number instead of device_for_port(number): the adapter
    // the operator assigned to it.
    void setDevice(const QString &device) { device_ = device; }
    // Settings that do not read (see parse_line_settings) make open() fail until good ones come.
    void setSettings(const QString &settings) override;

    bool open() override;
    void close() override;
    bool isOpen() const override { return fd_ >= 0; }
    void clearBuffers() override;
    bool write(const QByteArray &data) override;
    QByteArray readAll() override;
    bool waitForData(int timeoutMs) override;
    void endLink() override { close(); }
    // A serial line has no other side that could close it: a hung-up line (a pulled adapter,
    // the far end of a pseudo-terminal gone) reads as a silent one.
    bool closedByPeer() const override { return false; }

    QString deviceName() const override { return device_.isEmpty() ? device_for_port(number_) : device_; }
    PortError lastError() const override { return error_; }
    QString lastErrorText() const override { return errorText_; }

private:
    bool fail(PortError error, const QString &device, const QString &why);

    int fd_ = -1;
    int number_ = 1;
    QString device_;
    // Empty when the last settings given did not read: then the line refuses to open rather
    // than run in a framing nobody asked for.
    std::optional<LineSettings> settings_ = LineSettings{};
    QString settingsText_ = QStringLiteral("38400,n,8,2");
    PortError error_ = PortError::None;
    QString errorText_;
};

} // namespace zt7
