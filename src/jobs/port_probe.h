#pragma once
// Choosing a port number: close the line, set the number, switch the messages to English,
// throw away what the line still holds from before, probe the instrument with "ATTEN?", show
// the result on the connection label, append the firmware answer to the main window's caption
// and decide on the satellite-locator button. The port window runs it for the operator's pick;
// the status strip's Reconnect runs it for the last number chosen, and leaves the caption alone.

namespace zt7 {

class LinkView;
class Modulo1;
class PortHost;
class PortMap;
class SerialPortService;

// How a probe ended.
enum class ProbeResult {
    Connected,    // the instrument answered "ATTEN?"
    NotConnected, // the line opened, or was thought to, but no instrument answered
    NotOpened,    // no such device, its access refused, a network line nobody answers
    Locked,       // another program holds the meter (the host's lock names it); nothing was sent
};

// The host's lock, when it has one, is taken for the device before the line is opened: a
// meter another program holds is not touched at all (a network server would even hand the
// connection over), the label shows "NOT Connected" and the operator is told who holds it.
// map, when given, names the adapter of a number whose assigned adapter is missing.
ProbeResult probe_port(int n, Modulo1 &link, SerialPortService &port, LinkView &view, PortHost &host,
                       const PortMap *map = nullptr);

// Reconnect: the probe of the port number in use, as probe_port() runs it, except that the
// caption keeps what it shows (a port choice appends the firmware answer every time; this key
// only repeats the probe of the link).
ProbeResult reconnect_port(Modulo1 &link, SerialPortService &port, LinkView &view, PortHost &host,
                           const PortMap *map = nullptr);

} // namespace zt7
