// The measurement pass: the window gathers the engine's settings from its controls, the engine
// runs the pass, and the window shows what it reports as it comes (each reading with its repaint,
// the alarm lamps, the entries the pass rewrites).

#include "realtime/realtime.h"

#include "engine/tuning.h"
#include "kit/app_context.h"
#include "link/modulo1.h"

#include <QAction>

namespace zt7 {

namespace {

bool ticked(const CheckBox *box)
{
    return box->value() == 1;
}

AlarmLimits limits_of(const CheckBox *enable, const TextBox *min, const TextBox *max)
{
    return {ticked(enable), min->text(), max->text()};
}

} // namespace

bool realtime::measure_activestate(bool &stato)
{
    stato = any_ticked(pass_settings()); // the RU box counts too, although nothing reads it
    return stato;
}

PassSettings realtime::pass_settings()
{
    PassSettings s;
    // The pass's path follows the digital options frame.
    s.digital = !satdigmea->isHidden();
    for (size_t i = 0; i < meas_statea.size(); ++i)
        s.ticked[i] = ticked(meas_statea[i]);
    for (size_t i = 0; i < meas_stated.size(); ++i)
        s.ticked[size_t(index_of(Quantity::ChannelPower)) + i] = ticked(meas_stated[i]);
    s.alarm(Quantity::CarrierLevel) = limits_of(alarm_statea[0], lev_mina, lev_maxa);
    s.alarm(Quantity::AnalogCn) = limits_of(alarm_statea[1], cn_mina, cn_maxa);
    s.alarm(Quantity::ChannelPower) = limits_of(alarm_stated[0], lev_mind, lev_maxd);
    s.alarm(Quantity::DigitalCn) = limits_of(alarm_stated[1], cn_mind, cn_maxd);
    s.alarm(Quantity::Chber) = limits_of(alarm_stated[2], chber_mind, chber_maxd);
    s.alarm(Quantity::Mer) = limits_of(alarm_stated[3], mer_mind, mer_maxd);
    s.frequency = fsat->text();
    s.noise_frequency = noise_freq->text();
    s.bandwidth = chbws->text();
    s.symbol_rate = srqpsk_txt->text();
    s.first_if = locopt[0]->isChecked();
    s.oscillator = ol_freq->text();
    s.level_unit = app().level_unit;
    // The level limits are typed in the unit that carries the menu's check mark.
    s.unit_entry = -1;
    for (int i = 0; i < int(cmdlev.size()); ++i)
        if (cmdlev[size_t(i)] && cmdlev[size_t(i)]->isChecked())
            s.unit_entry = i;
    return s;
}

void realtime::measure()
{
    PassSettings settings = pass_settings();
    engine_.run_pass(settings, *this);
}

QLabel *realtime::reading_label(Quantity r) const
{
    const std::array<QLabel *, quantity_count> labels{leva,     cnalev,    noisealev, dcplev,
                                                      cndlev,   noisedlev, bercomune, pvbercomune,
                                                      cfcomune, mercomune, rucomune};
    return labels[size_t(index_of(r))];
}

Lamp *realtime::alarm_lamp(Quantity r) const
{
    // alarm_light(0..3) sit in the digital frame, alarm_light(4..5) in the analog frame.
    switch (r) {
    case Quantity::CarrierLevel:
        return alarm_light[4];
    case Quantity::AnalogCn:
        return alarm_light[5];
    case Quantity::ChannelPower:
        return alarm_light[0];
    case Quantity::DigitalCn:
        return alarm_light[1];
    case Quantity::Chber:
        return alarm_light[2];
    case Quantity::Mer:
        return alarm_light[3];
    default:
        return nullptr;
    }
}

// ---- what the pass reports

void realtime::lamps_reset()
{
    alarm_raised = false;
    for (Lamp *lamp : alarm_light)
        lamp->setColour(lamp_colour::grey);
}

void realtime::level_limits_clamped(const QString &min, const QString &max)
{
    if (min != lev_mina->text())
        lev_mina->setText(min);
    if (max != lev_maxa->text())
        lev_maxa->setText(max);
}

void realtime::readings_cleared(const std::array<QString, quantity_count> &texts)
{
    for (int i = 0; i < quantity_count; ++i)
        reading_label(Quantity(i))->setText(texts[size_t(i)]);
}

void realtime::frequency_entered(const QString &text)
{
    fsat->setText(text);
}

void realtime::bandwidth_entered(const QString &text)
{
    chbws->setText(text);
}

void realtime::symbol_rate_entered(const QString &text)
{
    srqpsk_txt->setText(text);
}

void realtime::unit_restored(int unit)
{
    show_unit(unit);
}

void realtime::reading_taken(Quantity reading, const QString &shown, AlarmState alarm)
{
    // What is shown has its TABs and line ends made blanks and is cut to a cell's length, as the
    // page and the log store it; the alarm read the value from the reply itself.
    reading_label(reading)->setText(shown);
    if (alarm != AlarmState::Off) {
        if (alarm == AlarmState::Tripped)
            alarm_raised = true;
        alarm_lamp(reading)->setColour(alarm == AlarmState::Tripped ? lamp_colour::red : lamp_colour::green);
    }
    refresh(); // each reading shows as soon as it is read, not at the end of the pass
}

QString realtime::noise_frequency() const
{
    return noise_entry(noise_freq->text(), current_band());
}

} // namespace zt7
