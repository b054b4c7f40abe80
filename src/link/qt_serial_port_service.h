#pragma once
// The serial line on QSerialPort, used blocking from the one user-interface thread: the port is
// opened and closed around each exchange and never runs on the event loop.

#include "link/serial_port_service.h"

#include <QSerialPort>

namespace zt7 {

class QtSerialPortService final : public SerialPortService
{
public:
    QtSerialPortService();
    ~QtSerialPortService() override;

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

    QString deviceName() const override { return deviceForPort(number_); }
    PortError lastError() const override { return error_; }
    QString lastErrorText() const override { return errorText_; }

private:
    void noteOpenFailure(const QString &device);

    QSerialPort port_;
    int number_ = 1;
    qint32 baud_ = 38400;
    QSerialPort::Parity parity_ = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits_ = QSerialPort::Data8;
    QSerialPort::StopBits stopBits_ = QSerialPort::TwoStop;
    PortError error_ = PortError::None;
    QString errorText_;
};

} // namespace zt7
