/*
 * Turns a box's text or a list choice into instrument commands, sent one by one through
 * exchange(). The enter functions clamp the text and pass it to enter(), which shows it before
 * sending. Where an answer is wanted, last_exchange_done() is asked before reply_text is read.
 */
#include "engine/tuning.h"

#include "instrument/commands.h"
#include "instrument/tuning_rules.h"
#include "link/formats.h"
#include "link/modulo1.h"

namespace zt7 {

namespace {

QString enter(Modulo1 &link, const QString &entry, const QString &command, const ShowEntry &show)
{
    // An empty std::function throws when called, so a caller with nowhere to show the entry may
    // pass none.
    if (show)
        show(entry);
    exchange(link, command);
    return entry;
}

} // namespace

void exchange(Modulo1 &link, const QString &command)
{
    link.cmd_text = command;
    link.send_command();
}

QString enter_frequency(Modulo1 &link, const QString &typed, const FrequencyBand &band, const ShowEntry &show)
{
    const QString entry = clamp_frequency(typed, band);
    // The command is built from the clamped entry, not from `typed`, so what is shown, sent and
    // returned agree.
    return enter(link, entry, cmd::freq_text(entry), show);
}

QString enter_bandwidth(Modulo1 &link, const QString &typed, const ShowEntry &show)
{
    const QString entry = clamp_bandwidth(typed);
    return enter(link, entry, cmd::chbw_text(entry), show);
}

QString enter_symbol_rate(Modulo1 &link, const QString &typed, const ShowEntry &show)
{
    const QString entry = clamp_symbol_rate(typed);
    return enter(link, entry, cmd::symbrateqpsk_text(entry), show);
}

std::optional<QString> choose_oscillator_option(Modulo1 &link, bool firstIf, const QString &lo, bool silent)
{
    if (!silent) {
        if (firstIf) {
            exchange(link, cmd::locosc_off());
        } else {
            exchange(link, cmd::locosc_1a_set(text_value(lo)));
            exchange(link, cmd::locosc_1a());
        }
    }
    exchange(link, cmd::freq_query());
    // Without an answer reply_text belongs to an older command.
    if (!link.last_exchange_done())
        return std::nullopt;
    return link.reply_text;
}

void choose_lnb_supply(Modulo1 &link, int index)
{
    switch (index) {
    case 0:
        exchange(link, cmd::lnb(false));
        break;
    case 1:
        // The voltage goes out before the supply is switched on, so the supply does not come on at
        // an earlier setting.
        exchange(link, cmd::lnvolt(13));
        exchange(link, cmd::lnb(true));
        break;
    case 2:
        exchange(link, cmd::lnvolt(18));
        exchange(link, cmd::lnb(true));
        break;
    default:
        break;
    }
}

void choose_tone(Modulo1 &link, int index)
{
    // The list runs opposite to the command's argument: index 0 sends 1, index 1 sends 0.
    if (index == 0)
        exchange(link, cmd::tone22k(1));
    else if (index == 1)
        exchange(link, cmd::tone22k(0));
}

void choose_unit(Modulo1 &link, int unit)
{
    exchange(link, cmd::unit(unit));
}

std::optional<QString> reset_satellite_setup(Modulo1 &link, const std::function<void()> &showToneOff)
{
    exchange(link, cmd::tone22k(0));
    if (showToneOff)
        showToneOff();
    exchange(link, cmd::symbrateqpsk_query());
    if (!link.last_exchange_done())
        return std::nullopt;
    return trim_spaces(link.reply_text);
}

QString noise_entry(const QString &typed, const FrequencyBand &band)
{
    // With an upper edge of 860, an empty box becomes "860"; the replacement still passes through
    // the clamp like typed text.
    return clamp_frequency(text_value(typed) == 0 ? plain_number(band.upper) : typed, band);
}

} // namespace zt7
