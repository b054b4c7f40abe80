#include "link/modulo1.h"

#include "link/clock.h"
#include "link/line_trace.h"
#include "link/link_view.h"
#include "link/port_caption.h"
#include "link/reply_scanner.h"
#include "link/serial_port_service.h"

#include <QColor>

#include <algorithm>
#include <optional>
#include <utility>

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
// An answer that grows past this has its room for the longest reply taken at once.
constexpr qsizetype kGrowAtOnceBytes = 1024 * 1024;
// The resolution wait_seconds() works in: wait_seconds(0) still lets this much time pass.
constexpr double kClockTickMs = 1.0;

const QChar kCR(13);

// The line writes one byte a character (Latin-1): a character past U+00FF would leave as "?",
// the instrument would store that and echo a text other than the command, and the exchange
// would fail until the link is given up. Such a text is not sent at all.
bool lineCarries(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

} // namespace

Modulo1::Modulo1(SerialPortService &port, Clock &clock, LinkView &view, CommandRule rule)
    : port_(port), clock_(clock), view_(view), rule_(rule)
{
    Q_ASSERT(rule_);
}

namespace {

bool invalidParameter(const QString &raw)
{
    return raw.contains(QLatin1String("Invalid Parameter(s)"));
}

bool invalidParameter(const QByteArray &raw)
{
    return raw.contains("Invalid Parameter(s)");
}

// The reply of processReply(), made from `reply` in place: a listing of megabytes is not copied.
template <typename Text> Text stripped(const QString &command, Text reply, CommandNeeds::AnswerClose close)
{
    using Character = typename Text::value_type; // QChar or char
    const bool query = command.endsWith(u'?');
    if (query && invalidParameter(reply))
        return Text(1, Character('0'));

    // Drop the echo with the CR after it, and the CR that closes the reply. A reply shorter
    // than that (no echo came) is left as it is.
    const qsizetype length = command.size();
    if (reply.size() - length - 2 >= 0) {
        reply.chop(1);
        reply.remove(0, length + 1);
    }

    // A query's answer ends in CR + "OK"; one whose last line carries its own CR has only "OK"
    // there, and that CR is dropped below.
    const int k = close == CommandNeeds::AnswerClose::Ok ? 2 : 3;
    if (query && reply.size() - k >= 0)
        reply.chop(k);
    if (reply.endsWith(Character(13)))
        reply.chop(1);
    return reply;
}

} // namespace

QString Modulo1::processReply(const QString &command, const QString &raw, CommandNeeds::AnswerClose close)
{
    return stripped(command, raw, close);
}

QByteArray Modulo1::processReply(const QString &command, QByteArray raw, CommandNeeds::AnswerClose close)
{
    return stripped(command, std::move(raw), close);
}

bool Modulo1::beginExchange()
{
    // The bar shows from the first exchange on, also one that cannot run: the operator sees the
    // program tried. With the link down, commands muted or a text the line cannot carry nothing
    // is sent and reply_text keeps what it held.
    view_.showProgress();
    view_.setProgressValue(0);
    // The hourglass goes up in the pause after the first character (see sendPaced).
    return port_connected && !mute_commands && lineCarries(cmd_text);
}

QString Modulo1::traceStamp() const
{
    return clock_.now().toString(QStringLiteral("hh:mm:ss.zzz"));
}

ExchangeOutcome Modulo1::notSent()
{
    lastOutcome_ = ExchangeOutcome::NotSent;
    const char *why = !port_connected ? "(link down)"
                      : mute_commands ? "(commands muted)"
                                      : "(a character the line cannot carry)";
    qCDebug(lcLink).noquote() << traceStamp() << "not sent" << trace_text(cmd_text) << why;
    return lastOutcome_;
}

ExchangeOutcome Modulo1::finish(ExchangeOutcome outcome, double t0, const QByteArray *replyBytes)
{
    lastOutcome_ = outcome;
    qCDebug(lcLink).noquote() << traceStamp() << "reply"
                              << (replyBytes ? trace_text(*replyBytes) : trace_text(reply_text));
    qCDebug(lcLink).noquote() << traceStamp() << "outcome" << outcome_name(outcome) << "after"
                              << qRound((clock_.seconds() - t0) * 1000.0) << "ms";
    return outcome;
}

ExchangeOutcome Modulo1::outcomeOf(Ending ending)
{
    switch (ending) {
    case Ending::Answered:
        return ExchangeOutcome::Answered;
    case Ending::Refused:
        return ExchangeOutcome::Refused;
    case Ending::NoEcho:
        return ExchangeOutcome::NoEcho;
    case Ending::Silent:
        return ExchangeOutcome::Silent;
    case Ending::TimedOut:
    case Ending::Trickled:
    case Ending::LineClosed:
        return ExchangeOutcome::LinkLost;
    case Ending::TooLong:
        return ExchangeOutcome::TooLong;
    }
    return ExchangeOutcome::LinkLost;
}

bool Modulo1::sentAgainAfter(Ending ending)
{
    // An instrument that took the command but never finished its answer is not asked again:
    // sending it again would repeat whatever it started.
    return ending == Ending::Refused || ending == Ending::NoEcho || ending == Ending::Silent;
}

template <typename Judge> Modulo1::Ending Modulo1::collect(double t0, Judge judge)
{
    double lastHeard = t0;
    for (;;) {
        const QByteArray received = port_.readAll();
        if (!received.isEmpty()) {
            // Past a megabyte the answer is a listing or a babbling line: room for the most a
            // reply may hold, and a read past it, is taken at once. Memory not yet written costs
            // nothing, and the reply is never copied into a larger block as it grows, which
            // would hold the old block and the new one together, and could leave the old ones
            // behind in the heap.
            const qsizetype size = received_.size() + received.size();
            if (size > kGrowAtOnceBytes && received_.capacity() < size)
                received_.reserve(std::max(size, kMaxReplyCharacters + kGrowAtOnceBytes));
            received_ += received;
            lastHeard = clock_.seconds();
        }
        progressStep();
        if (const std::optional<Ending> ending = judge(received, lastHeard))
            return *ending;
        // Everything the other side sent before it closed the line has been read: the rest of
        // the answer can never come, so waiting out the time-out would only hold the window.
        if (port_.closedByPeer())
            return Ending::LineClosed;
        port_.waitForData(kWaitSliceMs);
    }
}

ExchangeOutcome Modulo1::send_command()
{
    return exchange(false);
}

ExchangeOutcome Modulo1::send_listing()
{
    return exchange(true);
}

ExchangeOutcome Modulo1::exchange(bool asBytes)
{
    replyBytes_.clear();
    if (!beginExchange())
        return notSent();
    const CommandNeeds needs = rule_(cmd_text);
    Attempt last;
    for (int number = 1;; ++number) {
        last = attempt(number, needs);
        if (last.ending == Ending::Answered)
            break;
        const ExchangeOutcome outcome = outcomeOf(last.ending);
        qCDebug(lcLink).noquote() << traceStamp() << "attempt" << number
                                  << (outcome == ExchangeOutcome::Refused ? "refused" : outcome_name(outcome))
                                  << "after" << qRound((clock_.seconds() - last.t0) * 1000.0)
                                  << "ms, received" << trace_text(received_);
        if (last.ending == Ending::LineClosed)
            qCDebug(lcLink).noquote() << traceStamp() << "the other side closed the line";
        if (!sentAgainAfter(last.ending)) {
            loseLink(last.ending);
            break;
        }
        if (last.ending == Ending::NoEcho || last.ending == Ending::Silent)
            resetLine();
        closePort();
        if (number >= kMaxAttempts) {
            loseLink(last.ending);
            break;
        }
    }

    closePort();
    // Answered, the attempt has kept only the answer from its echo on: what came before it
    // belongs to no answer of ours. Decoded once, here, or not at all for a listing kept as bytes.
    QByteArray reply = processReply(cmd_text, std::exchange(received_, QByteArray()), needs.answerClose);
    if (asBytes) {
        reply_text.clear();
        replyBytes_ = std::move(reply);
    } else {
        reply_text = QString::fromLatin1(reply);
    }
    endExchange();
    return finish(outcomeOf(last.ending), last.t0, asBytes ? &replyBytes_ : nullptr);
}

Modulo1::Attempt Modulo1::attempt(int number, const CommandNeeds &needs)
{
    Attempt result;
    startAttempt();
    const double t0 = result.t0 = clock_.seconds();
    qCDebug(lcLink).noquote() << traceStamp() << "send" << trace_text(cmd_text) << "attempt" << number;
    const double t1 = transmit(tickMs_);

    const double timeoutS = needs.replyTimeoutS;
    ReplyScanner scanner(cmd_text);
    bool echoTraced = false;
    result.ending = collect(t0, [&](const QByteArray &received, double lastHeard) -> std::optional<Ending> {
        if (!received.isEmpty()) {
            scanner.scan(received_);
            if (scanner.echoSeen() && !echoTraced) {
                echoTraced = true;
                qCDebug(lcLink).noquote()
                    << traceStamp() << "echo after" << qRound((lastHeard - t1) * 1000.0) << "ms";
            }
        }
        const double now = clock_.seconds();
        if (scanner.verdict() == ReplyScanner::Verdict::Refused)
            return Ending::Refused;
        if (now - t1 > kEchoWaitS && !scanner.echoSeen() && scanner.verdict() == ReplyScanner::Verdict::Open)
            return received_.isEmpty() ? Ending::Silent : Ending::NoEcho;
        if (received_.size() >= kMaxReplyCharacters)
            return Ending::TooLong;
        if (needs.mayOutlastWhileFlowing) {
            // Each character heard starts the time-out again, up to the ceiling: a listing at
            // line speed never reaches it; one that trickles a character a second is cut near
            // its time-out.
            if (now - lastHeard > timeoutS)
                return Ending::TimedOut;
            if (now - t0 > timeoutS + 2.0 * kCharacterTimeS * double(received_.size()))
                return Ending::Trickled;
        } else if (now - t0 > timeoutS) {
            return Ending::TimedOut;
        }
        if (scanner.verdict() == ReplyScanner::Verdict::Closed) {
            // The frame is cut out in place: a listing of megabytes is not copied.
            received_.truncate(scanner.frameEnd());
            received_.remove(0, scanner.frameStart());
            return Ending::Answered;
        }
        return std::nullopt;
    });
    return result;
}

ExchangeOutcome Modulo1::send_raw()
{
    replyBytes_.clear();
    if (!beginExchange())
        return notSent();
    startAttempt();
    const double t0 = clock_.seconds();
    qCDebug(lcLink).noquote() << traceStamp() << "send raw" << trace_text(cmd_text);
    transmit(kRawPauseMs);

    // The instrument answers a block with one line once it has stored it, within a minute of
    // the start of the block.
    const Ending ending = collect(t0, [&](const QByteArray &received, double) -> std::optional<Ending> {
        if (received.contains('\r'))
            return Ending::Answered;
        if (received_.size() >= kMaxReplyCharacters)
            return Ending::TooLong;
        if (clock_.seconds() - t0 > kRawTimeoutS)
            return received_.isEmpty() ? Ending::Silent : Ending::TimedOut;
        return std::nullopt;
    });
    if (ending != Ending::Answered)
        loseLink(ending);
    // The block's answer is everything that came, as it came (none after a lost link).
    reply_text = QString::fromLatin1(std::exchange(received_, QByteArray()));

    // Lets the instrument finish writing the block into its memory before the line closes.
    wait_seconds(0.5);
    closePort();
    endExchange();
    return finish(outcomeOf(ending), t0);
}

double Modulo1::transmit(double pauseMs)
{
    view_.setProgressValue(0);
    sendPaced(cmd_text + kCR, pauseMs);
    const double sent = clock_.seconds();
    view_.setProgressValue(1);
    return sent;
}

void Modulo1::resetLine()
{
    closePort();
    port_.open();
    port_.write(QByteArray(1, '\r'));
}

void Modulo1::loseLink(Ending ending)
{
    port_disconnected();
    if (ending == Ending::LineClosed)
        view_.tellEndlessReply(EndlessReply::LineClosed, cmd_text);
    else if (ending == Ending::Trickled)
        view_.tellEndlessReply(EndlessReply::Trickle, cmd_text);
    else if (ending == Ending::TooLong)
        view_.tellEndlessReply(EndlessReply::TooLong, cmd_text);
}

void Modulo1::endExchange()
{
    setBusyPointer(false);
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
    setBusyPointer(false);
    reply_text.clear();
    received_.clear();
    replyBytes_.clear();
    port_connected = false;
    // Ended for real, not only closed: a network line would otherwise keep its connection, and
    // Qt would go on reading whatever a babbling server sends.
    port_.endLink();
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
    received_.clear();
}

void Modulo1::sendPaced(const QString &text, double pauseMs)
{
    // Each pause ends at a deadline counted from the first character, so time spent writing
    // is taken out of the pause instead of being added to it. A write or a repaint that stalls
    // past its deadline must not let the next characters leave back to back, which the
    // instrument's receiver may not take: such a character still gets a whole pause after it.
    //
    // The pause before the last character ends on its deadline to the microsecond: the answer
    // starts when that character arrives, so every microsecond it leaves late is added to the
    // exchange. The pauses before it may end a little late; they delay nothing that follows.
    const QByteArray bytes = text.toLatin1();
    const double pause = pauseMs / 1000.0;
    const double start = clock_.seconds();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        port_.write(bytes.mid(i, 1));
        // The hourglass costs calls to the display: made in the first pause, which is waited
        // out anyway, not before the first character.
        if (i == 0)
            setBusyPointer(true);
        const double written = clock_.seconds();
        const double onTime = start + double(i + 1) * pause;
        pauseUntil(written < onTime ? onTime : written + pause, i + 2 == bytes.size());
        progressStep();
    }
}

void Modulo1::pauseUntil(double deadline, bool exact)
{
    if (exact) {
        clock_.sleepUntil(deadline);
        return;
    }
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
