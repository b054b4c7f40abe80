#pragma once
// What a line holds when a port is chosen belongs to no exchange of ours: the late answer of a
// command cut off before (a serial-to-network server keeps what the instrument sent while nobody
// was connected, and hands it over on the next connection; a USB adapter keeps its buffer), or
// the rest of a listing the instrument is still sending. Read as the answer to the probe, a late
// "OK" makes a live instrument look absent.

#include <QtGlobal>

namespace zt7 {

class Clock;
class SerialPortService;

struct DrainResult
{
    qsizetype dropped = 0; // bytes read and thrown away
    bool quiet = true;     // false: the line was still sending when the drain gave up
};

// Long enough for the tail of an answer in a server's or an adapter's buffer to come through.
constexpr double kDrainQuietS = 0.2;
// An interrupted listing can keep flowing for minutes; the probe does not wait for it.
constexpr double kDrainMaxS = 2.0;

// Reads and throws away what the open port brings until it has been quiet for kDrainQuietS, or
// for at most kDrainMaxS. The port stays open; the line trace notes what was dropped.
DrainResult drain_stale_input(SerialPortService &port, Clock &clock);

} // namespace zt7
