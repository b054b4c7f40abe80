#pragma once
// Choosing a port number: close the line, set the number, switch the messages to English,
// probe the instrument with "ATTEN?", show the result on the connection label, append the
// firmware answer to the main window's caption and decide on the satellite-locator button.
// The port window runs it for the operator's pick, the status strip's Reconnect for the last
// number chosen: both the same way.

namespace zt7 {

class LinkView;
class Modulo1;
class PortHost;
class PortMap;
class SerialPortService;

// map, when given, names the adapter of a number whose assigned adapter is missing.
void probe_port(int n, Modulo1 &link, SerialPortService &port, LinkView &view, PortHost &host,
                const PortMap *map = nullptr);

} // namespace zt7
