#include "engine/tuning.h"

#include "instrument/commands.h"
#include "instrument/tuning_rules.h"
#include "link/formats.h"
#include "link/modulo1.h"

namespace zt7 {

namespace {

QString enter(Modulo1 &link, const QString &entry, const QString &command, const ShowEntry &show)
{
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

QString noise_entry(const QString &typed, const FrequencyBand &band)
{
    return clamp_frequency(text_value(typed) == 0 ? plain_number(band.upper) : typed, band);
}

} // namespace zt7
