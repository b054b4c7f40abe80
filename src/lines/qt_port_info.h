#pragma once
// The serial devices of this machine as Qt's serial port finds them (through udev on Linux).

#include "link/port_info.h"

namespace zt7 {

// The devices QSerialPortInfo finds, with their stable names from byIdFolder.
class QtPortInfoService final : public PortInfoService
{
public:
    explicit QtPortInfoService(QString byIdFolder = QStringLiteral("/dev/serial/by-id"));
    QList<SerialAdapter> adapters() const override;

private:
    QString byIdFolder_;
};

} // namespace zt7
