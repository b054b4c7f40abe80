#include "engine/measure_engine.h"

#include "engine/measure_rules.h"
#include "engine/tuning.h"
#include "instrument/commands.h"
#include "instrument/measure_replies.h"
#include "instrument/tuning_rules.h"
#include "link/formats.h"
#include "link/link_scopes.h"
#include "link/modulo1.h"

#include <exception>
#include <optional>

namespace zt7 {

namespace {

// What a cleared reading holds until its value comes in.
const QString blank_level(8, QLatin1Char(' '));
const QString blank_digital(6, QLatin1Char(' '));

} // namespace

bool any_ticked(const PassSettings &settings)
{
    for (const bool t : settings.ticked)
        if (t)
            return true;
    return false;
}

bool any_alarm_enabled(const PassSettings &settings)
{
    for (int i = 0; i < quantity_count; ++i)
        if (has_alarm(Quantity(i)) && settings.alarms[size_t(i)].enabled)
            return true;
    return false;
}

// One pass: the settings it runs with and rewrites, what it has reported so far. Its steps keep
// the names the Real Time window's handlers have always had.
struct MeasureEngine::Pass
{
    Modulo1 &link;
    PassSettings &s;
    PassObserver &observer;
    PassResult result;

    void send(const QString &command) { exchange(link, command); }
    const QString &reply() const { return link.reply_text; }
    FrequencyBand band() const { return frequency_band(s.first_if, text_value(s.oscillator)); }

    // The tuning entries, re-sent as their Enter handlers send them.
    void enter_carrier()
    {
        s.frequency = enter_frequency(link, s.frequency, band(),
                                      [this](const QString &text) { observer.frequency_entered(text); });
    }
    void enter_channel_bandwidth()
    {
        s.bandwidth = enter_bandwidth(link, s.bandwidth,
                                      [this](const QString &text) { observer.bandwidth_entered(text); });
    }
    void enter_rate()
    {
        s.symbol_rate = enter_symbol_rate(
            link, s.symbol_rate, [this](const QString &text) { observer.symbol_rate_entered(text); });
    }

    // A reading's text as its label and the page store it, and its alarm judged on `value`.
    void take(Quantity r, const QString &text, std::optional<double> value = std::nullopt)
    {
        const size_t i = size_t(index_of(r));
        result.shown[i] = cell_text(text);
        AlarmState alarm = AlarmState::Off;
        if (value && has_alarm(r)) {
            alarm = judge_alarm(s.alarms[i], *value);
            if (alarm == AlarmState::Tripped)
                result.alarm_raised = true;
        }
        result.alarms[i] = alarm;
        observer.reading_taken(r, result.shown[i], alarm);
    }

    void clamp_analog_limits()
    {
        AlarmLimits &limits = s.alarm(Quantity::CarrierLevel);
        QString min = limits.min;
        QString max = limits.max;
        clamp_level_limits(min, max, level_unit_offset(s.unit_entry));
        if (min == limits.min && max == limits.max)
            return;
        limits.min = min;
        limits.max = max;
        observer.level_limits_clamped(min, max);
    }

    void clear_readings()
    {
        for (int i = 0; i < quantity_count; ++i) {
            const Quantity r = Quantity(i);
            const bool level = index_of(r) <= index_of(Quantity::DigitalNoise);
            result.shown[size_t(i)] = level ? blank_level : blank_digital;
        }
        observer.readings_cleared(result.shown);
    }

    void analog_path()
    {
        send(cmd::measure());
        enter_carrier();
        if (s.is_ticked(Quantity::CarrierLevel))
            carr_satanl();
        if (s.is_ticked(Quantity::AnalogCn))
            cn_satanl();
        if (s.is_ticked(Quantity::AnalogNoise))
            levn_satanl();
    }

    void digital_path()
    {
        send(cmd::measure());
        enter_carrier();
        enter_channel_bandwidth();
        if (s.is_ticked(Quantity::ChannelPower))
            carr_satdig();
        if (s.is_ticked(Quantity::DigitalCn))
            cn_satdig();
        if (s.is_ticked(Quantity::DigitalNoise))
            levn_satdig();
        qpsk_real();
    }

    void carr_satanl()
    {
        send(cmd::atten(6));
        link.wait_seconds(1); // the level settles after the attenuator change
        send(cmd::levanl_query());
        const QString level = level_reading(reply());
        take(Quantity::CarrierLevel, level, delete_segno(level));
    }

    void cn_satanl()
    {
        send(cmd::atten(6));
        send(cmd::marker(false));
        send(cmd::levcna_query());
        take(Quantity::AnalogCn, analog_cn_reading(reply()), analog_cn_value(reply()));
    }

    void levn_satanl()
    {
        // The instrument stays on the noise frequency until the next pass tunes the carrier again.
        send(cmd::freq_text(noise_entry(s.noise_frequency, band())));
        link.wait_seconds(1);
        send(cmd::levanl_query());
        take(Quantity::AnalogNoise, analog_noise_reading(reply()));
    }

    void carr_satdig()
    {
        format_att();
        send(cmd::levdcp_query());
        const QString level = level_reading(reply());
        take(Quantity::ChannelPower, level, delete_segno(level));
    }

    void cn_satdig()
    {
        send(cmd::atten(6));
        send(cmd::marker(true));
        send(cmd::levcnd_query());
        take(Quantity::DigitalCn, digital_cn_reading(reply()), digital_cn_value(reply()));
    }

    void levn_satdig()
    {
        send(cmd::freq_text(noise_entry(s.noise_frequency, band())));
        link.wait_seconds(1);
        format_att();
        send(cmd::levdcp_query());
        take(Quantity::DigitalNoise, level_reading(reply()));
        enter_carrier(); // back to the carrier
    }

    // The attenuator for the channel-power readings, chosen from the level in dBuV whatever unit
    // the operator reads; the unit is put back after.
    void format_att()
    {
        send(cmd::atten(6));
        link.wait_seconds(1);
        const int unit = s.level_unit;
        if (unit != 0)
            send(cmd::unit(0));
        send(cmd::atten_query());
        const QString atten = reply();
        send(cmd::levanl_query());
        // A "<" or ">" mark means the level is outside the range: the attenuator stays as it is.
        if (const std::optional<double> step = attenuator_for_level(atten, reply())) {
            send(cmd::atten(*step));
            link.wait_seconds(0.1);
        }
        if (unit != 0) {
            const int restored = unit_index(unit);
            s.level_unit = restored;
            s.unit_entry = restored;
            observer.unit_restored(restored);
            send(cmd::unit(restored));
        }
    }

    void qpsk_real()
    {
        const bool ber_setup = s.is_ticked(Quantity::Chber) || s.is_ticked(Quantity::Mer);
        if (ber_setup) {
            enter_carrier();
            send(cmd::atten_00());
            enter_rate();
            send(cmd::berqpsk());
            link.wait_seconds(5); // the demodulator needs this long to count errors
        }
        digital_acquire();
        if (ber_setup)
            send(cmd::measure());
    }

    void digital_acquire()
    {
        const bool any = s.is_ticked(Quantity::Chber) || s.is_ticked(Quantity::Pvber) ||
                         s.is_ticked(Quantity::Cfo) || s.is_ticked(Quantity::Mer);
        if (any)
            send(cmd::berqpsk_query()); // one reply carries all four values
        if (s.is_ticked(Quantity::Chber)) {
            const QString ber = delete_cr(chber_key, reply());
            take(Quantity::Chber, ber, text_value(ber));
        }
        if (s.is_ticked(Quantity::Pvber))
            take(Quantity::Pvber, delete_cr(pvber_key, reply()));
        if (s.is_ticked(Quantity::Cfo))
            take(Quantity::Cfo, delete_cr(cfo_key, reply()));
        if (s.is_ticked(Quantity::Mer)) {
            const QString mer = delete_cr(mer_key, reply());
            take(Quantity::Mer, mer, text_value(mer));
        }
    }
};

StoredPass stored_pass(const PassSettings &settings, int signalMode,
                       const std::array<QString, quantity_count> &shown, bool alarmRaised,
                       const QDateTime &time)
{
    const auto text = [&shown](Quantity q) { return shown[size_t(index_of(q))]; };
    StoredPass stored;
    stored.status = row_status(any_alarm_enabled(settings), alarmRaised);
    const PassTexts texts{settings.frequency,           settings.oscillator,   text(Quantity::CarrierLevel),
                          text(Quantity::ChannelPower), text(Quantity::Chber), text(Quantity::Pvber),
                          text(Quantity::Cfo),          text(Quantity::Mer),   text(Quantity::Ru)};
    stored.cells = measurement_row(signalMode, time.toString(QStringLiteral("dd/MM/yy")),
                                   time.toString(QStringLiteral("HH:mm:ss")), texts, stored.status);

    PassRecord &pass = stored.record;
    pass.time = time;
    pass.frequency = trim_spaces(settings.frequency);
    pass.oscillator = trim_spaces(settings.oscillator);
    pass.status = stored.status;
    const auto add = [&](const char *key, Quantity q) {
        if (!settings.is_ticked(q))
            return;
        PassReading r;
        r.key = QString::fromLatin1(key);
        r.shown = trim_spaces(text(q));
        if (has_alarm(q) && settings.alarm(q).enabled) {
            r.alarm = true;
            r.min = settings.alarm(q).min;
            r.max = settings.alarm(q).max;
        }
        pass.readings.push_back(r);
    };
    // The readings the pass took: its path follows the settings, as the pass does.
    if (settings.digital) {
        add("dcp", Quantity::ChannelPower);
        add("cn", Quantity::DigitalCn);
        add("chber", Quantity::Chber);
        add("pvber", Quantity::Pvber);
        add("cfo", Quantity::Cfo);
        add("mer", Quantity::Mer);
    } else {
        add("level", Quantity::CarrierLevel);
        add("cn", Quantity::AnalogCn);
    }
    return stored;
}

PassResult MeasureEngine::run_pass(PassSettings &settings, PassObserver &observer)
{
    Pass pass{link_, settings, observer, {}};
    observer.lamps_reset();
    if (!link_.port_connected || !any_ticked(settings))
        return pass.result;

    pass.clamp_analog_limits();

    // A pass holds the caller for seconds at a time, in the instrument's settling waits as well
    // as in its exchanges: the hourglass stays up for all of it, so a window never looks ready
    // while it cannot answer.
    const BusyScope busy(link_);
    pass.result.ran = true;
    pass.clear_readings();
    try {
        if (settings.digital)
            pass.digital_path();
        else
            pass.analog_path();
    } catch (const std::exception &) {
        // A reading that cannot be taken ends the pass; what was reported stays. The link is then
        // treated as lost, and the status must say so rather than go on saying "Connected": the
        // operator reconnects from the port window.
        link_.port_disconnected();
        pass.result.link_lost = true;
        observer.link_lost();
    }
    return pass.result;
}

} // namespace zt7
