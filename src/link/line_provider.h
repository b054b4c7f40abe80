#pragma once
// The lines that need libraries of their own: the network line (Qt Network, with the Kerberos
// and proxy libraries it brings) and Qt's serial port with its list of the machine's adapters
// (Qt Serial Port and udev). The router and the port window ask a provider for them when a port
// choice first needs one. The program's provider loads them as a module on that first need
// (frame/module_loader.h), so that the program starts without those libraries; zt7ctl, the
// tests and the bench link them (lines/linked_lines.h).

#include "link/port_info.h"
#include "link/serial_port_service.h"

#include <QString>

#include <memory>

namespace zt7 {

// A serial line behind a serial-to-network server, reached at tcp://HOST:PORT (lines/
// network_port_service.h has how it keeps its connection).
class NetworkLine : public SerialPortService
{
public:
    // The tcp://HOST:PORT to reach; a different one than before drops the connection.
    virtual void setAddress(const QString &device) = 0;
    virtual QString address() const = 0;
    // Ends the session's connection; the next open() makes a new one.
    virtual void disconnectLine() = 0;
    virtual bool isConnected() const = 0;
};

// A serial device opened by its name through Qt's serial port (COM3 on Windows).
class DeviceLine : public SerialPortService
{
public:
    // Opens this device for the current number instead of device_for_port(number): the adapter
    // the operator assigned to it.
    virtual void setDevice(const QString &device) = 0;
};

class LineProvider
{
public:
    virtual ~LineProvider() = default;
    // Each a new line or list; null when this program cannot have it, with *why saying why (the
    // module looked for and the loader's own words).
    virtual std::unique_ptr<NetworkLine> networkLine(QString *why) = 0;
    virtual std::unique_ptr<DeviceLine> serialLine(QString *why) = 0;
    virtual std::unique_ptr<PortInfoService> portInfo(QString *why) = 0;
};

// The machine's adapters as the provider lists them, asked for at the first listing; no adapter
// when the provider cannot list them (why() then says why).
class ProvidedPortInfo final : public PortInfoService
{
public:
    explicit ProvidedPortInfo(LineProvider &lines) : lines_(lines) {}
    QList<SerialAdapter> adapters() const override;
    QString why() const { return why_; }

private:
    LineProvider &lines_;
    mutable std::unique_ptr<PortInfoService> info_;
    mutable QString why_;
};

// The lines module: its file name and its entry, which gives the module's provider. The entry is
// extern "C", so that its name is the same whatever the compiler.
inline constexpr char lines_module_file[] = "zt7lines.so";
inline constexpr char lines_module_entry[] = "zt7_lines_module";

} // namespace zt7

extern "C" {
using zt7_lines_module_fn = zt7::LineProvider *(*)();
}
