// The tuning panel of the Real Time window (frequency, oscillator, LNB supply, 22 kHz tone,
// symbol rate, bandwidth, level unit), the DiSEqC panel and the dish positioner. Each operator
// action sends its commands at once; the controls are the only record of what the instrument
// was told.
//
// While loading_controls is set (the window filling its own controls) the list, option and menu
// handlers send no tuning command; the entry boxes' Enter handlers always send, as the
// measurement pass does when it re-sends the tuned values through the same entries
// (engine/tuning.h).

#include "realtime/realtime.h"

#include "engine/tuning.h"
#include "instrument/commands.h"
#include "instrument/diseqc_commands.h"
#include "instrument/tuning_rules.h"
#include "kit/app_context.h"
#include "kit/lamp.h"
#include "kit/twips.h"
#include "link/formats.h"
#include "link/modulo1.h"
#include "realtime/realtime_rules.h"

#include <QPalette>

namespace zt7 {

namespace {

constexpr int Enter = 13;

} // namespace

FrequencyBand realtime::current_band() const
{
    // The range follows the LO in the box, whether or not it was confirmed with Enter.
    return frequency_band(locopt[0]->isChecked(), text_value(ol_freq->text()));
}

// ---- tuning

void realtime::fsat_KeyPress(int &key)
{
    if (key != Enter)
        return;
    enter_frequency(link_, fsat->text(), current_band(),
                    [this](const QString &entry) { fsat->setText(entry); });
}

void realtime::noise_freq_KeyPress(int &key)
{
    // The noise frequency is only tuned by the noise readings of a pass, so Enter just brings it
    // into the band of the oscillator in use; the pass calls this again before using it.
    if (key != Enter)
        return;
    noise_freq->setText(noise_frequency()); // 0 takes the top of the band, as in the pass
}

void realtime::ol_freq_KeyPress(int &key)
{
    if (key != Enter)
        return;
    ol_freq->setText(clamp_oscillator(ol_freq->text()));
    send(cmd::locosc01_set(text_value(ol_freq->text())));
    send(cmd::locosc01());
    // The frequency may lie outside the new oscillator's band: check it and tune it again.
    int enter = Enter;
    fsat_KeyPress(enter);
}

void realtime::locopt_Click(int index)
{
    if (!loading_controls)
        ol_freq->setEnabled(index == 1);
    // The instrument tells which frequency it is on now. Without an answer (link down, commands
    // muted) the box keeps its frequency.
    if (const auto tuned = choose_oscillator_option(link_, index == 0, ol_freq->text(), loading_controls))
        fsat->setText(*tuned);
}

void realtime::satlnb_state_Click()
{
    if (!loading_controls)
        choose_lnb_supply(link_, satlnb_state->listIndex());
}

void realtime::satlnb_state_KeyPress(int &key)
{
    // The supply changes only by choosing an item, never by typing.
    key = 0;
}

void realtime::k22_state_Click()
{
    // The first item, "ON", means on.
    if (!loading_controls)
        choose_tone(link_, k22_state->listIndex());
}

void realtime::srqpsk_txt_KeyPress(int &key)
{
    if (key != Enter)
        return;
    enter_symbol_rate(link_, srqpsk_txt->text(),
                      [this](const QString &entry) { srqpsk_txt->setText(entry); });
}

void realtime::chbws_KeyPress(int &key)
{
    if (key != Enter)
        return;
    enter_bandwidth(link_, chbws->text(), [this](const QString &entry) { chbws->setText(entry); });
}

void realtime::cmdlev_Click(int index)
{
    // Only dBuV, dBmV and dBm exist. Any other index (an odd reply to the unit query at opening)
    // is taken as 0, dBuV, so that the menu, the instrument and level_unit always agree.
    const int unit = unit_index(index);
    show_unit(unit);
    if (!loading_controls)
        choose_unit(link_, unit);
}

void realtime::show_unit(int unit)
{
    for (QAction *item : cmdlev)
        item->setChecked(false);
    cmdlev[unit]->setChecked(true);
    app().level_unit = unit;
}

void realtime::analogmode()
{
    signal_mode = 2;
    satdigmea->hide();
    analogresults->show();
    digitalresults->hide();
}

void realtime::digitalmode()
{
    satdigmea->show();
    signal_mode = 3;
    for (QWidget *w : std::initializer_list<QWidget *>{bercomune, meas_stated[3], pvbercomune, meas_stated[4],
                                                       cfcomune, meas_stated[5], mercomune, meas_stated[6]})
        w->setEnabled(true);
    rucomune->setEnabled(false);
    meas_stated[7]->setEnabled(false);
    if (!link_.mute_commands)
        configurazione_prmt();
    digitalresults->show();
    analogresults->hide();
}

void realtime::configurazione_prmt()
{
    starteast_s_Click();
    refresh();
    startwest_s_Click();
    refresh();

    // Without an answer the box keeps its rate.
    if (const auto rate = reset_satellite_setup(link_, [this] { k22_state->setListIndex(1); }))
        srqpsk_txt->setText(*rate);
}

// ---- DiSEqC panel

void realtime::add_diseqc_command()
{
    // List position equals the instrument's entry index, so the two equal blocks of positioner
    // texts (37-52 and 53-68) stay two sets of entries.
    diseqc_cmd->clear();
    diseqc_cmd->addItems(diseqc_command_texts());
    diseqc_cmd->setCurrentIndex(-1);
}

void realtime::diseqc_cmd_Click()
{
    const int index = diseqc_cmd->listIndex();
    if (index < 0)
        return;
    send(diseqc_command(index));
}

void realtime::dsqopt_Click(int index)
{
    set_diseqc_layout(index == 0 ? DiseqcLayout::Protocol11 : DiseqcLayout::Protocol12);
}

void realtime::diseqc_MouseMove()
{
    if (dsqopt[0]->isChecked())
        set_diseqc_layout(DiseqcLayout::Protocol11);
    else if (dsqopt[1]->isChecked())
        set_diseqc_layout(DiseqcLayout::Protocol12);
}

void realtime::sat_opt_MouseMove()
{
    set_diseqc_layout(DiseqcLayout::Closed);
}

void realtime::set_diseqc_layout(DiseqcLayout layout)
{
    struct Sizes
    {
        int diseqcWidth, diseqcHeight;
        bool commands, motor;
        int satWidth, satHeight;
    };
    Sizes s{1395, 735, false, false, 4215, 3015};
    if (layout == DiseqcLayout::Protocol11)
        s = {3680, 975, true, false, 5775, 3015};
    else if (layout == DiseqcLayout::Protocol12)
        s = {3680, 4150, false, true, 5775, 5500};

    resize_twips(diseqc, s.diseqcWidth, s.diseqcHeight);
    dsq11opt->setVisible(s.commands);
    dsq12opt->setVisible(s.motor);
    resize_twips(sat_opt, s.satWidth, s.satHeight);
    diseqcLayout_ = layout;
}

// ---- positioner

namespace {

// Enter in a position or drive box corrects it to 01..99; nothing is sent.
void correct_position_box(TextBox *box, int key)
{
    if (key == Enter)
        box->setText(rt::clamp_position(box->text()));
}

} // namespace

void realtime::storesat_KeyPress(int &key)
{
    correct_position_box(storesat, key);
}
void realtime::recallsat_KeyPress(int &key)
{
    correct_position_box(recallsat, key);
}
void realtime::starteast_s_KeyPress(int &key)
{
    correct_position_box(starteast_s, key);
}
void realtime::starteast_t_KeyPress(int &key)
{
    correct_position_box(starteast_t, key);
}
void realtime::startwest_s_KeyPress(int &key)
{
    correct_position_box(startwest_s, key);
}
void realtime::startwest_t_KeyPress(int &key)
{
    correct_position_box(startwest_t, key);
}

void realtime::set_drive_boxes(TextBox *active, TextBox *other)
{
    const auto paint = [](TextBox *box, const QColor &colour) {
        QPalette p = box->palette();
        p.setColor(QPalette::Text, colour);
        box->setPalette(p);
    };
    paint(active, lamp_colour::red);
    paint(other, lamp_colour::green);
}

void realtime::starteast_s_Click()
{
    set_drive_boxes(starteast_s, starteast_t);
    east_mode_t = false;
}

void realtime::starteast_t_Click()
{
    set_drive_boxes(starteast_t, starteast_s);
    east_mode_t = true;
}

void realtime::startwest_s_Click()
{
    set_drive_boxes(startwest_s, startwest_t);
    west_mode_t = false;
}

void realtime::startwest_t_Click()
{
    set_drive_boxes(startwest_t, startwest_s);
    west_mode_t = true;
}

void realtime::dsqmtr_Click(int index)
{
    // A box value is corrected as Enter would before it is used, so that nothing outside 01..99
    // reaches the motor.
    TextBox *box = nullptr;
    bool sActive = true;
    switch (index) {
    case 6:
        box = storesat;
        break;
    case 7:
        box = recallsat;
        break;
    case 8:
        box = east_mode_t ? starteast_t : starteast_s;
        sActive = !east_mode_t;
        break;
    case 9:
        box = west_mode_t ? startwest_t : startwest_s;
        sActive = !west_mode_t;
        break;
    default:
        break;
    }
    if (box)
        correct_position_box(box, Enter);
    send(cmd::diseqcmot(index, box ? box->text() : QString(), sActive));
}

} // namespace zt7
