#include "link/modulo1.h"

#include "link/clock.h"
#include "link/formats.h"
#include "link/link_view.h"
#include "link/serial_port_service.h"

#include <QColor>

#include <algorithm>

namespace zt7 {

namespace {

// One wait for data blocks at most this long before the deadlines are looked at again. Data
// arriving earlier ends the wait at once, so the slice costs no answer time, and a 240-s wait
// is 50 wake-ups a second (well under 1 % of a CPU) rather than a spinning loop.
constexpr int kWaitSliceMs = 20;
// The instrument echoes a command as it receives it; no echo 2 s after the last character
// means the line or the instrument is not listening.
constexpr double kEchoWaitS = 2.0;
// An instrument that refuses a command three times, or never echoes it, is taken as gone.
constexpr int kMaxAttempts = 3;
// Satellite blocks are read by the instrument into its locator memory as they come; it needs
// 50 ms per character and takes up to a minute to store a block.
constexpr double kRawPauseMs = 50.0;
constexpr double kRawTimeoutS = 60.0;
// The resolution wait_seconds() works in: wait_seconds(0) still lets this much time pass.
constexpr double kClockTickMs = 1.0;

const QChar kCR(13);

} // namespace

Modulo1::Modulo1(SerialPortService &port, Clock &clock, LinkView &view)
    : port_(port), clock_(clock), view_(view)
{
}

int Modulo1::replyTimeoutFor(const QString &command)
{
    // Erasing the program memory or the logger and listing the logger take minutes; the
    // satellite locator commands and the satellite table copy take up to one and two.
    // A later match overrides an earlier one, so "DATA" + "ASL" gives 60.
    int seconds = 15;
    if (command.contains(QLatin1String("DELETE")))
        seconds = 240;
    if (command.contains(QLatin1String("DATA")))
        seconds = 240;
    if (command.contains(QLatin1String("ASL")))
        seconds = 60;
    if (command.contains(QLatin1String("MASTER")))
        seconds = 120;
    return seconds;
}

QString Modulo1::processReply(const QString &command, const QString &raw)
{
    const bool query = command.endsWith(u'?');
    if (query && raw.contains(QLatin1String("Invalid Parameter(s)")))
        return QStringLiteral("0");

    QString reply = raw;
    // Drop the echo with the CR after it, and the CR that closes the reply. A reply shorter
    // than that (no echo came) is left as it is.
    const qsizetype length = command.size();
    if (reply.size() - length - 2 >= 0)
        reply = reply.mid(length + 1, reply.size() - length - 2);

    // A query's answer ends in CR + "OK"; the BER answer's last line carries its own CR, so
    // only "OK" goes there and that CR is dropped below.
    const int k = command == QLatin1String("BERQPSK?") ? 2 : 3;
    if (query && reply.size() - k >= 0)
        reply.chop(k);
    if (reply.endsWith(kCR))
        reply.chop(1);
    return reply;
}

bool Modulo1::beginExchange()
{
    // The bar shows from the first exchange on, also one that cannot run: the operator sees the
    // program tried. With the link down or commands muted nothing is sent and reply_text keeps
    // what it held.
    view_.showProgress();
    view_.setProgressValue(0);
    lastDone_ = false;
    if (!port_connected || mute_commands)
        return false;
    view_.setBusyPointer(true);
    return true;
}

void Modulo1::send_command()
{
    if (!beginExchange())
        return;
    const QString transmit = cmd_text + kCR;
    const int timeoutS = replyTimeoutFor(cmd_text);
    int attempts = 0;
    bool lost = false;

    while (!lastDone_ && !lost) {
        startAttempt();
        const double t0 = clock_.seconds();
        view_.setProgressValue(0);
        sendPaced(transmit, tickMs_);
        const double t1 = clock_.seconds();
        view_.setProgressValue(1);

        // The time-out runs from the start of the attempt and starts again with every
        // character that arrives: a long listing keeps the exchange alive for as long as it
        // flows, and only silence for the whole time-out ends it.
        double lastHeard = t0;
        // Only what arrived since the last look is searched (with a few characters before it,
        // for a word split between two reads): a logger listing of a megabyte comes in small
        // pieces, and searching all of it at every piece would fall behind the line.
        qsizetype searched = 0;
        bool refused = false;
        bool closed = false;
        enum class Outcome { Refused, NoEcho, Silent, Answered } outcome;
        for (;;) {
            const QByteArray received = port_.readAll();
            if (!received.isEmpty()) {
                reply_text += QString::fromLatin1(received);
                lastHeard = clock_.seconds();
                const QStringView fresh = QStringView(reply_text).mid(std::max<qsizetype>(0, searched - 4));
                searched = reply_text.size();
                // Also catches "COMMAND ERROR".
                refused = refused || fresh.contains(u"ERROR");
                closed = closed || fresh.contains(u"OK\r");
            }
            progressStep();
            const double now = clock_.seconds();
            if (refused) {
                outcome = Outcome::Refused;
                break;
            }
            if (now - t1 > kEchoWaitS && reply_text.size() < cmd_text.size()) {
                outcome = Outcome::NoEcho;
                break;
            }
            if (now - lastHeard > timeoutS) {
                outcome = Outcome::Silent;
                break;
            }
            if (closed) {
                outcome = Outcome::Answered;
                break;
            }
            port_.waitForData(kWaitSliceMs);
        }

        switch (outcome) {
        case Outcome::Answered:
            lastDone_ = true;
            break;
        case Outcome::Silent:
            // The instrument took the command but never finished its answer: sending it again
            // would repeat whatever it started, so the link is given up at once.
            port_disconnected();
            lost = true;
            break;
        case Outcome::NoEcho:
            // A lone CR on a freshly opened line ends whatever half line the instrument may
            // still be holding, so the next attempt starts on a clean line.
            closePort();
            port_.open();
            port_.write(QByteArray(1, '\r'));
            closePort();
            [[fallthrough]];
        case Outcome::Refused:
            closePort();
            if (++attempts >= kMaxAttempts) {
                port_disconnected();
                lost = true;
            }
            break;
        }
    }

    closePort();
    reply_text = processReply(cmd_text, reply_text);
    view_.setBusyPointer(false);
    view_.setProgressValue(0);
}

void Modulo1::send_raw()
{
    if (!beginExchange())
        return;
    startAttempt();
    const double t0 = clock_.seconds();
    view_.setProgressValue(0);
    sendPaced(cmd_text + kCR, kRawPauseMs);
    view_.setProgressValue(1);

    // The instrument answers a block with one line once it has stored it; as in
    // send_command(), every character heard starts the time-out again.
    double lastHeard = t0;
    for (;;) {
        const QByteArray received = port_.readAll();
        if (!received.isEmpty()) {
            reply_text += QString::fromLatin1(received);
            lastHeard = clock_.seconds();
        }
        progressStep();
        if (reply_text.contains(kCR)) {
            lastDone_ = true;
            break;
        }
        if (clock_.seconds() - lastHeard > kRawTimeoutS) {
            port_disconnected();
            break;
        }
        port_.waitForData(kWaitSliceMs);
    }

    // Lets the instrument finish writing the block into its memory before the line closes.
    wait_seconds(0.5);
    closePort();
    view_.setBusyPointer(false);
    view_.setProgressValue(0);
}

void Modulo1::wait_seconds(double n)
{
    const double start = clock_.seconds();
    for (;;) {
        const double elapsed = clock_.seconds() - start;
        if (elapsed > n && elapsed > 0)
            return;
        clock_.sleepMs(std::max((n - elapsed) * 1000.0, kClockTickMs));
    }
}

void Modulo1::port_disconnected()
{
    view_.setBusyPointer(false);
    reply_text.clear();
    port_connected = false;
    closePort();
    view_.setPortState(QStringLiteral("RS232 ComPort") +
                           format_pattern(port_.portNumber(), QStringLiteral(" 0")) +
                           QStringLiteral(" NOT Connected"),
                       QColor(255, 0, 0));
}

void Modulo1::progressStep()
{
    int value = view_.progressValue();
    if (view_.progressMaximum() < value + 1)
        value = 0;
    view_.setProgressValue(value + 1);
}

void Modulo1::startAttempt()
{
    port_.clearBuffers();
    port_.open();
    port_.readAll();
    reply_text.clear();
}

void Modulo1::sendPaced(const QString &text, double pauseMs)
{
    // Each pause ends at a deadline counted from the first character, so time spent writing
    // is taken out of the pause instead of being added to it.
    const QByteArray bytes = text.toLatin1();
    const double start = clock_.seconds();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        port_.write(bytes.mid(i, 1));
        pauseUntil(start + double(i + 1) * pauseMs / 1000.0);
        progressStep();
    }
}

void Modulo1::pauseUntil(double deadline)
{
    const double remainingMs = (deadline - clock_.seconds()) * 1000.0;
    if (remainingMs > 0)
        clock_.sleepMs(remainingMs);
}

void Modulo1::closePort()
{
    if (port_.isOpen())
        port_.close();
}

} // namespace zt7
