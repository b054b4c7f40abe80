#pragma once
// A serial line reached through a serial-to-network server in raw TCP mode (ser2net's raw mode,
// the network boxes sold for RS-232 devices) is named tcp://HOST:PORT wherever a device goes.

#include <QString>

#include <optional>

namespace zt7 {

struct NetworkAddress
{
    QString host; // a name or an address; an IPv6 address without its brackets
    quint16 port = 0;
};

// True for every text that means a network line, well formed or not.
bool is_network_device(const QString &device);
// tcp://HOST:PORT, tcp://[IPv6]:PORT; empty for anything else (no host, no port, port 0 or
// beyond 65535, a path or a user part after the port).
std::optional<NetworkAddress> parse_network_address(const QString &device);

} // namespace zt7
