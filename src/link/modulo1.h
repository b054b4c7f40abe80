#pragma once
// The command transport to the instrument: every exchange goes through here, one at a time.
// A caller writes cmd_text, calls send_command() (or send_raw() for satellite blocks), then reads
// reply_text and port_connected. What a command needs (its time-out, whether it may outlast it
// while it flows, how its answer closes) comes from the rule the transport is built with.
//
// What the line brings is collected as bytes, one a character, and decoded once the exchange is
// over: a listing of tens of megabytes is never held as 16-bit text while it comes. A caller that
// keeps a long listing as bytes asks for it with send_listing() and takes it with
// take_reply_bytes(), so that it is never decoded at all.

#include "link/command_needs.h"
#include "link/exchange_outcome.h"

#include <QByteArray>
#include <QString>

#include <utility>

namespace zt7 {

class SerialPortService;
class Clock;
class LinkView;

class Modulo1
{
public:
    // `rule` gives each command's needs; the program and every test give it the instrument's
    // command_needs, so that what the transport waits for is written down once.
    Modulo1(SerialPortService &port, Clock &clock, LinkView &view, CommandRule rule);

    QString cmd_text;
    QString reply_text;
    bool port_connected = false;
    bool mute_commands = false;

    // Both also say how the exchange ended; callers that only read reply_text and
    // port_connected may ignore it.
    ExchangeOutcome send_command();
    ExchangeOutcome send_raw();
    // send_command() for a long listing its caller keeps as bytes: the same exchange, but the
    // reply (echo, separator and closing "OK" taken off, as reply_text would have it) is not
    // decoded: it is left for take_reply_bytes(), and reply_text is left empty. A listing that is
    // not sent (link down, commands muted) leaves reply_text as it was and no bytes to take.
    ExchangeOutcome send_listing();
    // The reply of the last send_listing(), handed over: empty after any other exchange, after a
    // lost link, and once taken.
    QByteArray take_reply_bytes() { return std::exchange(replyBytes_, QByteArray()); }
    void wait_seconds(double n);
    void port_disconnected();

    // How the last send_command()/send_raw() ended.
    ExchangeOutcome last_outcome() const { return lastOutcome_; }
    // True when the last send_command()/send_raw() reached the instrument and got its answer:
    // false when it returned at once (link down, commands muted, a character the line cannot
    // carry) or the link was lost in it.
    // Handlers that copy reply_text into a control use it to keep the control's value instead.
    bool last_exchange_done() const { return lastOutcome_ == ExchangeOutcome::Answered; }

    // The pause after each character of send_command(); one tick of 1 ms by default, larger for
    // slow instruments.
    void setCharacterPauseMs(double ms) { tickMs_ = ms; }
    double characterPauseMs() const { return tickMs_; }

    SerialPortService &port() { return port_; }
    Clock &clock() { return clock_; }

    // Strips echo, separator and closing "OK" from a raw reply to a command whose answer closes
    // as `close` says.
    static QString processReply(const QString &command, const QString &raw, CommandNeeds::AnswerClose close);
    // The same for the bytes the line brought, one a character; strips them in place.
    static QByteArray processReply(const QString &command, QByteArray raw, CommandNeeds::AnswerClose close);

    // No answer of the instrument comes near this; a line that keeps sending past it is babbling.
    // The line carries one byte a character, so this is also the most bytes a reply holds.
    static constexpr qsizetype kMaxReplyCharacters = 64 * 1024 * 1024;

private:
    // How one attempt ended; finer than the outcome, since a lost link must say why.
    enum class Ending { Answered, Refused, NoEcho, Silent, TimedOut, Trickled, LineClosed, TooLong };
    struct Attempt
    {
        Ending ending = Ending::Answered;
        double t0 = 0; // when the attempt started
    };
    static ExchangeOutcome outcomeOf(Ending ending);
    // Refusals and a missing echo are sent again, up to three sends in all; every other failure
    // gives the link up at once.
    static bool sentAgainAfter(Ending ending);

    // send_command() and send_listing(): the reply goes to reply_text, or stays bytes.
    ExchangeOutcome exchange(bool asBytes);
    // One send of cmd_text and the wait for its answer; once Answered, received_ holds the answer
    // from its echo to its closing "OK" + CR.
    Attempt attempt(int number, const CommandNeeds &needs);
    // Sends cmd_text and a CR on the freshly opened line; returns when the last character is out.
    double transmit(double pauseMs);
    // Reads what comes until `judge` (given what the last read brought and when something was
    // last heard) names an ending, or the other side closes the line.
    template <typename Judge> Ending collect(double t0, Judge judge);
    // A lone CR on a freshly opened line, to end whatever half line the instrument still holds.
    void resetLine();
    // Declares the link lost and, for an answer cut while it was still coming, tells why.
    void loseLink(Ending ending);
    // The pointer back to normal and the bar to 0.
    void endExchange();

    friend class BusyScope;
    void beginJob();
    void endJob();
    // The hourglass for one exchange; inside a job it stays up until the job ends.
    void setBusyPointer(bool busy);
    // Notes the outcome and traces how the exchange ended, with the reply it left.
    // A reply kept as bytes is traced from them.
    ExchangeOutcome finish(ExchangeOutcome outcome, double t0, const QByteArray *replyBytes = nullptr);
    // Notes and traces an exchange that did not take place, and why.
    ExchangeOutcome notSent();
    QString traceStamp() const;

    // Shows the bar; false when the link is down, commands are muted or the text holds a character
    // the line cannot carry, else the pointer turns to the hourglass.
    bool beginExchange();
    void progressStep();
    // Clears the line, opens the port and drops whatever it still held.
    void startAttempt();
    // Writes text one character at a time, each followed by pauseMs and a progress step.
    void sendPaced(const QString &text, double pauseMs);
    // exact: to the microsecond (Clock::sleepUntil), else as an ordinary sleep.
    void pauseUntil(double deadline, bool exact = false);
    void closePort();

    SerialPortService &port_;
    Clock &clock_;
    LinkView &view_;
    CommandRule rule_;
    double tickMs_ = 1.0;
    ExchangeOutcome lastOutcome_ = ExchangeOutcome::NotSent;
    // What the line has brought in the attempt under way, as it came.
    QByteArray received_;
    // The reply of the last send_listing(), until taken.
    QByteArray replyBytes_;
    int jobDepth_ = 0;
};

} // namespace zt7
