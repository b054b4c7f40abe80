#include "link/modulo1.h"

#include "link/clock.h"
#include "link/line_trace.h"
#include "link/link_view.h"
#include "link/port_caption.h"
#include "link/reply_scanner.h"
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
// One character on the line at 38400 baud 8N2: start bit, 8 data bits, 2 stop bits.
constexpr double kCharacterTimeS = 11.0 / 38400.0;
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
    if (!port_connected || mute_commands)
        return false;
    setBusyPointer(true);
    return true;
}

QString Modulo1::traceStamp() const
{
    return clock_.now().toString(QStringLiteral("hh:mm:ss.zzz"));
}

ExchangeOutcome Modulo1::finish(ExchangeOutcome outcome, double t0)
{
    lastOutcome_ = outcome;
    if (outcome == ExchangeOutcome::NotSent) {
        qCDebug(lcLink).noquote() << traceStamp() << "not sent" << trace_text(cmd_text)
                                  << (mute_commands ? "(commands muted)" : "(link down)");
        return outcome;
    }
    qCDebug(lcLink).noquote() << traceStamp() << "reply" << trace_text(reply_text);
    qCDebug(lcLink).noquote() << traceStamp() << "outcome" << outcome_name(outcome) << "after"
                              << qRound((clock_.seconds() - t0) * 1000.0) << "ms";
    return outcome;
}

ExchangeOutcome Modulo1::send_command()
{
    if (!beginExchange())
        return finish(ExchangeOutcome::NotSent, 0);
    const QString transmit = cmd_text + kCR;
    const int timeoutS = replyTimeoutFor(cmd_text);
    // Only the long listings (the logger, the program memory, the satellite table) may outlast
    // their time-out, and only while they keep coming at about line speed: each character heard
    // starts the time-out again, up to a ceiling of the time-out plus twice the line time of
    // what has arrived. A listing at line speed never reaches it; an instrument that trickles
    // one character a second is cut near its time-out. Every other answer has its time-out
    // from the start of the attempt, whatever trickles in.
    const bool listing = timeoutS >= 120;
    int attempts = 0;
    ExchangeOutcome outcome = ExchangeOutcome::NotSent;
    QString framed;
    double t0 = clock_.seconds();

    for (;;) {
        startAttempt();
        t0 = clock_.seconds();
        qCDebug(lcLink).noquote() << traceStamp() << "send" << trace_text(cmd_text) << "attempt"
                                  << attempts + 1;
        view_.setProgressValue(0);
        sendPaced(transmit, tickMs_);
        const double t1 = clock_.seconds();
        view_.setProgressValue(1);

        ReplyScanner scanner(cmd_text);
        double lastHeard = t0;
        bool echoTraced = false;
        bool cut = false;
        for (;;) {
            const QByteArray received = port_.readAll();
            if (!received.isEmpty()) {
                reply_text += QString::fromLatin1(received);
                lastHeard = clock_.seconds();
                scanner.scan(reply_text);
                if (scanner.echoSeen() && !echoTraced) {
                    echoTraced = true;
                    qCDebug(lcLink).noquote()
                        << traceStamp() << "echo after" << qRound((lastHeard - t1) * 1000.0) << "ms";
                }
            }
            progressStep();
            const double now = clock_.seconds();
            if (scanner.verdict() == ReplyScanner::Verdict::Refused) {
                outcome = ExchangeOutcome::Refused;
                break;
            }
            if (now - t1 > kEchoWaitS && !scanner.echoSeen() &&
                scanner.verdict() == ReplyScanner::Verdict::Open) {
                outcome = reply_text.isEmpty() ? ExchangeOutcome::Silent : ExchangeOutcome::NoEcho;
                break;
            }
            if (reply_text.size() >= kMaxReplyCharacters) {
                outcome = ExchangeOutcome::TooLong;
                break;
            }
            if (listing) {
                if (now - lastHeard > timeoutS) {
                    outcome = ExchangeOutcome::LinkLost;
                    break;
                }
                if (now - t0 > timeoutS + 2.0 * kCharacterTimeS * double(reply_text.size())) {
                    outcome = ExchangeOutcome::LinkLost;
                    cut = true;
                    break;
                }
            } else if (now - t0 > timeoutS) {
                outcome = ExchangeOutcome::LinkLost;
                break;
            }
            if (scanner.verdict() == ReplyScanner::Verdict::Closed) {
                outcome = ExchangeOutcome::Answered;
                framed = scanner.framed(reply_text).toString();
                break;
            }
            port_.waitForData(kWaitSliceMs);
        }

        if (outcome == ExchangeOutcome::Answered)
            break;
        qCDebug(lcLink).noquote() << traceStamp() << "attempt" << attempts + 1
                                  << (outcome == ExchangeOutcome::Refused ? "refused" : outcome_name(outcome))
                                  << "after" << qRound((clock_.seconds() - t0) * 1000.0) << "ms, received"
                                  << trace_text(reply_text);
        if (outcome == ExchangeOutcome::LinkLost || outcome == ExchangeOutcome::TooLong) {
            // The instrument took the command but never finished its answer: sending it again
            // would repeat whatever it started, so the link is given up at once.
            port_disconnected();
            if (cut || outcome == ExchangeOutcome::TooLong)
                view_.tellEndlessReply(cut ? EndlessReply::Trickle : EndlessReply::TooLong, cmd_text);
            break;
        }
        if (outcome == ExchangeOutcome::NoEcho || outcome == ExchangeOutcome::Silent) {
            // A lone CR on a freshly opened line ends whatever half line the instrument may
            // still be holding, so the next attempt starts on a clean line.
            closePort();
            port_.open();
            port_.write(QByteArray(1, '\r'));
        }
        closePort();
        if (++attempts >= kMaxAttempts) {
            port_disconnected();
            break;
        }
    }

    closePort();
    // The reply is read from its echo on; what came before it belongs to no answer of ours.
    reply_text = processReply(cmd_text, outcome == ExchangeOutcome::Answered ? framed : reply_text);
    setBusyPointer(false);
    view_.setProgressValue(0);
    return finish(outcome, t0);
}

ExchangeOutcome Modulo1::send_raw()
{
    if (!beginExchange())
        return finish(ExchangeOutcome::NotSent, 0);
    startAttempt();
    const double t0 = clock_.seconds();
    qCDebug(lcLink).noquote() << traceStamp() << "send raw" << trace_text(cmd_text);
    view_.setProgressValue(0);
    sendPaced(cmd_text + kCR, kRawPauseMs);
    view_.setProgressValue(1);

    // The instrument answers a block with one line once it has stored it, within a minute of
    // the start of the block.
    ExchangeOutcome outcome;
    for (;;) {
        const QByteArray received = port_.readAll();
        if (!received.isEmpty())
            reply_text += QString::fromLatin1(received);
        progressStep();
        if (received.contains('\r')) {
            outcome = ExchangeOutcome::Answered;
            break;
        }
        if (reply_text.size() >= kMaxReplyCharacters) {
            outcome = ExchangeOutcome::TooLong;
            port_disconnected();
            view_.tellEndlessReply(EndlessReply::TooLong, cmd_text);
            break;
        }
        if (clock_.seconds() - t0 > kRawTimeoutS) {
            outcome = reply_text.isEmpty() ? ExchangeOutcome::Silent : ExchangeOutcome::LinkLost;
            port_disconnected();
            break;
        }
        port_.waitForData(kWaitSliceMs);
    }

    // Lets the instrument finish writing the block into its memory before the line closes.
    wait_seconds(0.5);
    closePort();
    setBusyPointer(false);
    view_.setProgressValue(0);
    return finish(outcome, t0);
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
    setBusyPointer(false);
    reply_text.clear();
    port_connected = false;
    closePort();
    view_.setPortState(port_caption(port_.portNumber(), false), QColor(255, 0, 0));
}

void Modulo1::setBusyPointer(bool busy)
{
    if (jobDepth_ == 0)
        view_.setBusyPointer(busy);
}

void Modulo1::beginJob()
{
    if (jobDepth_++ > 0)
        return;
    view_.showProgress();
    view_.setBusyPointer(true);
}

void Modulo1::endJob()
{
    if (--jobDepth_ > 0)
        return;
    view_.setBusyPointer(false);
    view_.setProgressValue(0);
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
    // is taken out of the pause instead of being added to it. A write or a repaint that stalls
    // past its deadline must not let the next characters leave back to back, which the
    // instrument's receiver may not take: such a character still gets a whole pause after it.
    const QByteArray bytes = text.toLatin1();
    const double pause = pauseMs / 1000.0;
    const double start = clock_.seconds();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        port_.write(bytes.mid(i, 1));
        const double written = clock_.seconds();
        const double onTime = start + double(i + 1) * pause;
        pauseUntil(written < onTime ? onTime : written + pause);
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
