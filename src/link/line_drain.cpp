#include "link/line_drain.h"

#include "link/clock.h"
#include "link/line_trace.h"
#include "link/serial_port_service.h"

namespace zt7 {

namespace {

// As in the transport: a wait that data ends early costs nothing, and a quiet line costs no CPU.
constexpr int kWaitSliceMs = 20;

} // namespace

DrainResult drain_stale_input(SerialPortService &port, Clock &clock)
{
    DrainResult result;
    const double start = clock.seconds();
    double lastHeard = start;
    QByteArray first; // the start of what was dropped, for the trace
    for (;;) {
        const QByteArray received = port.readAll();
        if (!received.isEmpty()) {
            result.dropped += received.size();
            if (first.size() < 160)
                first += received.left(160 - first.size());
            lastHeard = clock.seconds();
        }
        const double now = clock.seconds();
        // A line the other side has closed brings nothing more: the probe finds it closed.
        if (now - lastHeard >= kDrainQuietS || port.closedByPeer())
            break;
        if (now - start >= kDrainMaxS) {
            result.quiet = false;
            break;
        }
        port.waitForData(kWaitSliceMs);
    }
    if (result.dropped > 0) {
        qCDebug(lcLink).noquote() << clock.now().toString(QStringLiteral("hh:mm:ss.zzz")) << "dropped"
                                  << result.dropped
                                  << (result.quiet ? "bytes the line held before the probe:"
                                                   : "bytes before the probe, and the line is still sending:")
                                  << trace_text(QString::fromLatin1(first));
    }
    return result;
}

} // namespace zt7
