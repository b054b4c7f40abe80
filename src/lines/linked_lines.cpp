/*
 * Hands out one shared provider whose methods each build a new, still closed line or a port lister
 * and give its ownership to the caller.
 */
#include "lines/linked_lines.h"

#include "lines/network_port_service.h"
#include "lines/qt_port_info.h"
#include "lines/qt_serial_port_service.h"

namespace zt7 {

namespace {

class LinkedLines final : public LineProvider
{
public:
    std::unique_ptr<NetworkLine> networkLine(QString *) override
    {
        return std::make_unique<NetworkPortService>();
    }
    std::unique_ptr<DeviceLine> serialLine(QString *) override
    {
        return std::make_unique<QtSerialPortService>();
    }
    std::unique_ptr<PortInfoService> portInfo(QString *) override
    {
        return std::make_unique<QtPortInfoService>();
    }
};

} // namespace

LineProvider &linked_lines()
{
    // Built on the first call; later calls return this same object.
    static LinkedLines lines;
    return lines;
}

} // namespace zt7
