// The measurement pass: every ticked reading of the tuned channel, shown as it arrives and
// checked against its alarm limits.

#include "realtime/realtime.h"

#include "instrument/commands.h"
#include "instrument/measure_replies.h"
#include "instrument/tuning_rules.h"
#include "link/formats.h"
#include "link/link_scopes.h"
#include "link/modulo1.h"
#include "realtime/measure_rules.h"
#include "shell/app_context.h"

#include <exception>

namespace zt7 {

namespace {

// What a cleared result label holds until its reading comes in.
const QString blank_level(8, QLatin1Char(' '));
const QString blank_digital(6, QLatin1Char(' '));

bool ticked(const CheckBox *box)
{
    return box->value() == 1;
}

} // namespace

bool realtime::measure_activestate(bool &stato)
{
    stato = false;
    for (const CheckBox *box : meas_stated)
        if (ticked(box)) // the RU box counts too, although nothing reads it
            stato = true;
    for (const CheckBox *box : meas_statea)
        if (ticked(box))
            stato = true;
    return stato;
}

void realtime::measure()
{
    alarm_raised = false;
    for (Lamp *lamp : alarm_light)
        lamp->setColour(lamp_colour::grey);

    if (!link_.port_connected)
        return;
    bool any = false;
    if (!measure_activestate(any))
        return;

    clamp_analog_limits();

    // A pass holds the window for seconds at a time, in the instrument's settling waits as well
    // as in its exchanges: the hourglass stays up for all of it, so the window never looks ready
    // while it cannot answer.
    const BusyScope busy(link_);

    for (QLabel *label : {leva, cnalev, noisealev, dcplev, cndlev, noisedlev})
        label->setText(blank_level);
    for (QLabel *label : {bercomune, pvbercomune, cfcomune, mercomune, rucomune})
        label->setText(blank_digital);

    try {
        if (!satdigmea->isHidden()) {
            send(cmd::measure());
            press_enter(&realtime::fsat_KeyPress);
            press_enter(&realtime::chbws_KeyPress);
            if (ticked(meas_stated[0]))
                carr_satdig();
            if (ticked(meas_stated[1]))
                cn_satdig();
            if (ticked(meas_stated[2]))
                levn_satdig();
            qpsk_real();
        } else {
            send(cmd::measure());
            press_enter(&realtime::fsat_KeyPress);
            if (ticked(meas_statea[0]))
                carr_satanl();
            if (ticked(meas_statea[1]))
                cn_satanl();
            if (ticked(meas_statea[2]))
                levn_satanl();
        }
    } catch (const std::exception &) {
        // A reading that cannot be taken ends the pass; what was shown stays. The link is then
        // treated as lost, and the status label must say so rather than go on saying
        // "Connected": the operator reconnects from the port window.
        link_.port_disconnected();
    }
}

void realtime::press_enter(void (realtime::*handler)(int &))
{
    int key = 13;
    (this->*handler)(key);
}

void realtime::clamp_analog_limits()
{
    int checked = -1;
    for (int i = 0; i < int(cmdlev.size()); ++i)
        if (cmdlev[size_t(i)] && cmdlev[size_t(i)]->isChecked())
            checked = i;
    QString min = lev_mina->text();
    QString max = lev_maxa->text();
    clamp_level_limits(min, max, level_unit_offset(checked));
    if (min != lev_mina->text())
        lev_mina->setText(min);
    if (max != lev_maxa->text())
        lev_maxa->setText(max);
}

void realtime::show_reading(QLabel *label, const QString &text)
{
    // The reading's value has been taken from the reply already: what is shown has its TABs and
    // line ends made blanks and is cut to a cell's length, as the page and the log store it.
    label->setText(cell_text(text));
    refresh();
}

void realtime::check_alarm(const CheckBox *enable, const TextBox *min, const TextBox *max, Lamp *lamp,
                           double value)
{
    if (!ticked(enable))
        return;
    if (alarm_tripped(value, text_value(min->text()), text_value(max->text()))) {
        alarm_raised = true;
        lamp->setColour(lamp_colour::red);
    } else {
        lamp->setColour(lamp_colour::green);
    }
}

void realtime::carr_satanl()
{
    send(cmd::atten(6));
    link_.wait_seconds(1); // the level settles after the attenuator change
    send(cmd::levanl_query());
    const QString level = trim_spaces(link_.reply_text.mid(1));
    show_reading(leva, level);
    check_alarm(alarm_statea[0], lev_mina, lev_maxa, alarm_light[4], delete_segno(level));
    refresh();
}

void realtime::cn_satanl()
{
    send(cmd::atten(6));
    send(cmd::marker(false));
    send(cmd::levcna_query());
    const QString cn = link_.reply_text.mid(3);
    show_reading(cnalev, cn);
    check_alarm(alarm_statea[1], cn_mina, cn_maxa, alarm_light[5], text_value(cn));
    refresh();
}

void realtime::levn_satanl()
{
    // The instrument stays on the noise frequency until the next pass tunes the carrier again.
    send(cmd::freq_text(noise_frequency()));
    link_.wait_seconds(1);
    send(cmd::levanl_query());
    show_reading(noisealev, trim_spaces(link_.reply_text));
}

void realtime::carr_satdig()
{
    format_att();
    send(cmd::levdcp_query());
    const QString level = trim_spaces(link_.reply_text.mid(1));
    show_reading(dcplev, level);
    check_alarm(alarm_stated[0], lev_mind, lev_maxd, alarm_light[0], delete_segno(level));
    refresh();
}

void realtime::cn_satdig()
{
    send(cmd::atten(6));
    send(cmd::marker(true));
    send(cmd::levcnd_query());
    const QString reply = link_.reply_text;
    show_reading(cndlev, trim_spaces(reply));
    check_alarm(alarm_stated[1], cn_mind, cn_maxd, alarm_light[1], text_value(reply.mid(1)));
    refresh();
}

void realtime::levn_satdig()
{
    send(cmd::freq_text(noise_frequency()));
    link_.wait_seconds(1);
    format_att();
    send(cmd::levdcp_query());
    show_reading(noisedlev, trim_spaces(link_.reply_text.mid(1)));
    press_enter(&realtime::fsat_KeyPress); // back to the carrier
}

QString realtime::noise_frequency() const
{
    // The noise box follows the band rule of the frequency box, except that an empty box or 0
    // means the top of the band (away from the carriers a plan usually sits on).
    const FrequencyBand band = current_band();
    const QString typed = noise_freq->text();
    return clamp_frequency(text_value(typed) == 0 ? plain_number(band.upper) : typed, band);
}

void realtime::format_att()
{
    send(cmd::atten(6));
    link_.wait_seconds(1);
    const int unit = app().level_unit;
    // The attenuator is chosen from the level in dBuV, whatever unit the operator reads.
    if (unit != 0)
        send(cmd::unit(0));
    send(cmd::atten_query());
    double att = text_value(link_.reply_text);
    send(cmd::levanl_query());
    const QString reply = link_.reply_text;
    // A "<" or ">" mark means the level is outside the range: the attenuator stays as it is.
    if (reply.mid(1, 1) == QLatin1String(" ")) {
        const double lev = text_value(reply.mid(2));
        if (lev > att * 10 + 60)
            att = att + 1;
        send(cmd::atten(att));
        link_.wait_seconds(0.1);
    }
    if (unit != 0)
        cmdlev_Click(unit);
}

void realtime::qpsk_real()
{
    const bool ber_setup = ticked(meas_stated[3]) || ticked(meas_stated[6]);
    if (ber_setup) {
        press_enter(&realtime::fsat_KeyPress);
        send(cmd::atten_00());
        press_enter(&realtime::srqpsk_txt_KeyPress);
        send(cmd::berqpsk());
        link_.wait_seconds(5); // the demodulator needs this long to count errors
    }
    digital_acquire();
    if (ber_setup)
        send(cmd::measure());
}

void realtime::digital_acquire()
{
    bool any = false;
    for (int i = 3; i <= 6; ++i)
        any = any || ticked(meas_stated[size_t(i)]);
    if (any)
        send(cmd::berqpsk_query()); // one reply carries all four values

    if (ticked(meas_stated[3])) {
        const QString ber = delete_cr(chber_key, link_.reply_text);
        show_reading(bercomune, ber);
        check_alarm(alarm_stated[2], chber_mind, chber_maxd, alarm_light[2], text_value(ber));
    }
    if (ticked(meas_stated[4]))
        show_reading(pvbercomune, delete_cr(pvber_key, link_.reply_text));
    if (ticked(meas_stated[5]))
        show_reading(cfcomune, delete_cr(cfo_key, link_.reply_text));
    if (ticked(meas_stated[6])) {
        const QString mer = delete_cr(mer_key, link_.reply_text);
        show_reading(mercomune, mer);
        check_alarm(alarm_stated[3], mer_mind, mer_maxd, alarm_light[3], text_value(mer));
    }
}

} // namespace zt7
