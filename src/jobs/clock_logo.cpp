/*
 * Runs the clock and logo exchanges over a Modulo1 link, one command after another. The link
 * carries the state: the command goes into cmd_text, and reply_text is read only once
 * last_exchange_done confirms the exchange, before the next command is sent. write_logo sends what
 * it is given, so logo_to_send_of has to be asked first.
 */
#include "jobs/clock_logo.h"

#include "instrument/commands.h"
#include "instrument/line_charset.h"
#include "jobs/config_rules.h"
#include "link/modulo1.h"

namespace zt7 {

namespace {

bool sent(Modulo1 &link, const QString &command)
{
    link.cmd_text = command;
    link.send_command();
    return link.last_exchange_done();
}

} // namespace

ClockReading read_clock(Modulo1 &link)
{
    ClockReading reading;
    if (!sent(link, cmd::time_query()))
        return reading;
    reading.time = clock_shown(link.reply_text);
    // Failing here leaves time filled but read false, so callers must go by read.
    if (!sent(link, cmd::date_query()))
        return reading;
    reading.date = clock_shown(link.reply_text);
    reading.read = true;
    return reading;
}

LogoToSend logo_to_send_of(const QString &typed)
{
    LogoToSend out;
    out.firstLine = logo_first_line(typed);
    out.logo = logo_to_send(out.firstLine);
    // A logo failing both tests reports HoldsError and leaves at 0. Otherwise at counts in the
    // trimmed logo, not in firstLine.
    if (!logo_sendable(out.logo)) {
        out.check = LogoToSend::Check::HoldsError;
    } else if (const std::optional<qsizetype> at = first_uncarried(out.logo)) {
        out.check = LogoToSend::Check::NotCarried;
        out.at = *at;
    }
    return out;
}

std::optional<QString> read_logo(Modulo1 &link)
{
    if (!sent(link, cmd::logo_query()))
        return std::nullopt;
    return link.reply_text;
}

std::optional<QString> write_logo(Modulo1 &link, const QString &logo)
{
    if (!sent(link, cmd::logo(logo)))
        return std::nullopt;
    return read_logo(link);
}

} // namespace zt7
