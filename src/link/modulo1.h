#pragma once
// The command transport to the instrument: every exchange goes through here, one at a time.
// A caller writes cmd_text, calls send_command() (or send_raw() for satellite blocks), then reads
// reply_text and port_connected.

#include "link/exchange_outcome.h"

#include <QString>

namespace zt7 {

class SerialPortService;
class Clock;
class LinkView;

class Modulo1
{
public:
    Modulo1(SerialPortService &port, Clock &clock, LinkView &view);

    QString cmd_text;
    QString reply_text;
    bool port_connected = false;
    bool mute_commands = false;

    // Both also say how the exchange ended; callers that only read reply_text and
    // port_connected may ignore it.
    ExchangeOutcome send_command();
    ExchangeOutcome send_raw();
    void wait_seconds(double n);
    void port_disconnected();

    // How the last send_command()/send_raw() ended.
    ExchangeOutcome last_outcome() const { return lastOutcome_; }
    // True when the last send_command()/send_raw() reached the instrument and got its answer:
    // false when it returned at once (link down, commands muted) or the link was lost in it.
    // Handlers that copy reply_text into a control use it to keep the control's value instead.
    bool last_exchange_done() const { return lastOutcome_ == ExchangeOutcome::Answered; }

    // The pause after each character of send_command(); one tick of 1 ms by default, larger for
    // slow instruments.
    void setCharacterPauseMs(double ms) { tickMs_ = ms; }
    double characterPauseMs() const { return tickMs_; }

    SerialPortService &port() { return port_; }
    Clock &clock() { return clock_; }

    // The reply time-out in seconds that send_command() uses for a command text.
    static int replyTimeoutFor(const QString &command);
    // Strips echo, separator and closing "OK" from a raw reply to a command.
    static QString processReply(const QString &command, const QString &raw);

    // No answer of the instrument comes near this; a line that keeps sending past it is babbling.
    static constexpr qsizetype kMaxReplyCharacters = 64 * 1024 * 1024;

private:
    friend class BusyScope;
    void beginJob();
    void endJob();
    // The hourglass for one exchange; inside a job it stays up until the job ends.
    void setBusyPointer(bool busy);
    // Notes the outcome and traces how the exchange ended.
    ExchangeOutcome finish(ExchangeOutcome outcome, double t0);
    QString traceStamp() const;

    // Shows the bar; false when the link is down or muted, else the pointer turns to the hourglass.
    bool beginExchange();
    void progressStep();
    // Clears the line, opens the port and drops whatever it still held.
    void startAttempt();
    // Writes text one character at a time, each followed by pauseMs and a progress step.
    void sendPaced(const QString &text, double pauseMs);
    void pauseUntil(double deadline);
    void closePort();

    SerialPortService &port_;
    Clock &clock_;
    LinkView &view_;
    double tickMs_ = 1.0;
    ExchangeOutcome lastOutcome_ = ExchangeOutcome::NotSent;
    int jobDepth_ = 0;
};

} // namespace zt7
