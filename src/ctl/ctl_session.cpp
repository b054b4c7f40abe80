/*
 * Gives a command its output streams and its connection to the meter. Output sends errors, notes
 * and progress to the standard error stream and results to the standard output. Session::connect
 * settles which device is meant and then hands link_ and counting_ to probe_port; the router's
 * lambda reads fixedDevice_ and portMap_, so both have to be settled before the probe. Later,
 * linkState tells a command whether the connection still stands.
 */
#include "ctl/ctl_session.h"

#include "core/own_messages.h"
#include "ctl/ctl_options.h"
#include "instrument/command_rules.h"
#include "jobs/kept_settings.h"
#include "jobs/port_probe.h"
#include "lines/linked_lines.h"
#include "link/port_info.h"
#include "link/port_map.h"

#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace zt7::ctl {

Language language_of_environment()
{
    // The first variable that is set and not empty decides alone: with LC_ALL=C and LANG=it_IT the
    // messages are English.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *value = std::getenv(name);
        if (value && *value)
            return QByteArray(value).startsWith("it") ? Language::Italian : Language::English;
    }
    return Language::English;
}

Output::Output(Language language, bool quiet)
    : language_(language), quiet_(quiet), progress_(!quiet && ::isatty(STDERR_FILENO) == 1)
{
}

void Output::error(const QString &text)
{
    // Ends an open progress line first, or the message would be appended to it.
    endProgress();
    std::fputs(("zt7ctl: " + text + (text.endsWith(u'\n') ? QString() : QStringLiteral("\n"))).toLocal8Bit(),
               stderr);
    std::fflush(stderr);
}

void Output::note(const QString &text)
{
    if (quiet_)
        return;
    endProgress();
    std::fputs((text + (text.endsWith(u'\n') ? QString() : QStringLiteral("\n"))).toLocal8Bit(), stderr);
    std::fflush(stderr);
}

void Output::progress(const QString &text)
{
    // Off when quiet or when the standard error stream is no terminal, so the control characters
    // below don't end up in a redirected file.
    if (!progress_)
        return;
    // Back to the start of the line, the text, and the rest of the line cleared.
    std::fputs(("\r" + text + "\033[K").toLocal8Bit(), stderr);
    std::fflush(stderr);
    progressOpen_ = true;
}

void Output::endProgress()
{
    if (!progressOpen_)
        return;
    std::fputs("\n", stderr);
    progressOpen_ = false;
}

bool Output::print(const QString &text)
{
    return printBytes(text.toUtf8());
}

bool Output::printBytes(const QByteArray &bytes)
{
    endProgress();
    const bool written =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
    // fwrite may only fill the buffer, so a full disk can show first at the flush. The flush
    // stands first in the condition so that it runs even after a short write.
    return std::fflush(stdout) == 0 && written;
}

// Passes the bytes on unchanged and reports the running total, not the size of this read: 100
// bytes and then 28 more add up to 128. An empty read reports nothing.
QByteArray CountingPort::readAll()
{
    QByteArray bytes = line_.readAll();
    if (!bytes.isEmpty()) {
        received_ += bytes.size();
        if (onReceived)
            onReceived(received_);
    }
    return bytes;
}

Session::Session(Output &out)
    : out_(out), router_(linked_lines(), [this](int n) {
          // A device given by name wins over any number the router asks for.
          if (!fixedDevice_.isEmpty())
              return PortTarget{PortTarget::Source::Environment, fixedDevice_, QString()};
          return portMap_ ? portMap_->target(n)
                          : PortTarget{PortTarget::Source::Standard, device_for_port(n), QString()};
      })
{
    link_ = std::make_unique<Modulo1>(counting_, clock_, *this, command_needs);
}

Session::~Session() = default;

int Session::connect(const QString &portOption)
{
    int n = 1;
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    if (number.match(portOption).hasMatch()) {
        n = portOption.toInt();
        // toInt gives 0 for a number too large for an int, so that is refused here as well.
        if (n < 1 || n > 10) {
            out_.error(own_message("ctl_port_number", out_.language()).arg(portOption));
            return UsageError;
        }
        // The port window's numbers: $ZT7_COMn, else the adapter assigned to n, else the standard
        // device.
        kept_ = std::make_unique<KeptSettings>(open_kept_settings(kept_settings_path()));
        // As the desktop program says once at its start: the numbers then open their standard
        // devices.
        const QString refusal = settings_refusal_text(*kept_, out_.language());
        if (!refusal.isEmpty())
            out_.error(refusal);
        portInfo_ = linked_lines().portInfo(nullptr);
        portMap_ = std::make_unique<PortMap>(*portInfo_, kept_->settings.get());
    } else {
        // n stays 1 in this case, which doesn't matter, since the lambda returns fixedDevice_ for
        // whatever number it gets. portMap_ stays null.
        fixedDevice_ = portOption;
    }
    router_.setSettings(QStringLiteral("38400,n,8,2"));
    const ProbeResult result = probe_port(n, *link_, counting_, *this, *this, portMap_.get());
    switch (result) {
    case ProbeResult::Connected:
        return Success;
    case ProbeResult::Locked:
        return DeviceLocked;
    case ProbeResult::NotOpened:
        // told_ is set by tellOperator, so a failure already explained there isn't reported twice.
        if (!told_) {
            const QString why = counting_.lastErrorText();
            out_.error(own_message("ctl_port_not_opened", out_.language()).arg(counting_.deviceName(), why));
        }
        return LinkLost;
    case ProbeResult::NotConnected:
        break;
    }
    out_.error(own_message("ctl_no_answer", out_.language()).arg(counting_.deviceName()));
    return LinkLost;
}

// May be asked after each step: the loss is reported once, while LinkLost is returned each time.
int Session::linkState()
{
    if (link_->port_connected)
        return Success;
    if (!lostTold_)
        out_.error(own_message("ctl_link_lost", out_.language()).arg(counting_.deviceName()));
    lostTold_ = true;
    return LinkLost;
}

void Session::tellEndlessReply(EndlessReply why, const QString &command)
{
    const char *key = why == EndlessReply::Trickle   ? "link_reply_trickled"
                      : why == EndlessReply::TooLong ? "link_reply_too_long"
                                                     : "link_line_closed";
    out_.error(own_message(key, out_.language()).arg(command));
}

void Session::tellOperator(const QString &text, const QString &)
{
    told_ = true;
    out_.error(text);
}

} // namespace zt7::ctl
