// Acquisition control of the Real Time window: the toolbar, browsing plans and their programs,
// loading a program into the controls, plan runs (one program per Timer2 tick), timed
// acquisition (Timer1) and the clock label (Timer3).
//
// Database failures end the handler that met them without a message; the window stays usable.
// A program field that cannot be read, or holds a value its control has no entry for, counts as
// such a failure. An empty plan list or a plan without programs sends nothing: the browse keys
// just beep.

#include "realtime/realtime.h"

#include "core/own_messages.h"
#include "db/db_schema.h"
#include "db/dbengine.h"
#include "kit/app_context.h"
#include "kit/dialogs.h"
#include "link/clock.h"
#include "link/formats.h"
#include "link/link_scopes.h"
#include "link/modulo1.h"
#include "plans/plan_tables.h"
#include "plans/program_record.h"

#include <array>

namespace zt7 {

namespace {

// Toolbar buttons that belong to one mode: the plan and program browse keys and the plan run
// only make sense on a plan, the single acquisition only on the element tuned by hand.
constexpr std::array<int, 5> planButtons{6, 7, 8, 9, 19};
constexpr int singleAcqButton = 18;

// Seconds to the next timed acquisition for each entry of time_delay, in list order.
constexpr std::array<int, 15> intervalSeconds{5,   10,   20,   40,   60,   120,  240, 480,
                                              600, 1200, 1800, 2400, 3000, 3600, 7200};

using Step = PlanTables::Step;

// A plan's oscillator as the oscillator box shows it: without a trailing ".0" (9750, not 9750.0).
QString oscillator_text(const RecordSet &config, int k)
{
    return plain_number(read_number(config, oscillator_field(k)));
}

// Plan runs and the program browse keys measure a program when monitor_state is 1 and skip it
// when it is 0. Any other non-zero value counts as measured: the Plan Setup window only writes
// 0 and 1, and a program is better measured once too often than silently left out. A program
// whose flag cannot be read is skipped.
bool monitored(const RecordSet &programs)
{
    const QVariant v = programs.field(field::monitor_state);
    return !v.isNull() && v.toDouble() != 0;
}

// A stored value that the list has no entry for (index -1) cannot be shown: it stops the loading
// of the program there, as a field the database cannot read does.
void select_list_index(ComboList *list, int index)
{
    if (index < 0 || index >= list->count())
        throw DbError(QStringLiteral("The list has no entry %1.").arg(index));
    list->setListIndex(index);
}

// The plan line and the mode-dependent controls of "single" (plan = false) and "group".
void show_plan_controls(realtime &w, bool plan)
{
    w.grp_label->setVisible(plan);
    w.grp_name->setVisible(plan);
    w.pglabel->setVisible(plan);
    w.prog_num->setVisible(plan);
    w.sat_opt->setEnabled(!plan);
    for (const int b : planButtons)
        w.barracomandi->setButtonVisible(b, plan);
    w.barracomandi->setButtonVisible(singleAcqButton, !plan);

    // In plan mode the limits come from each program, so the operator does not edit them.
    const std::array<TextBox *, 12> limits{w.lev_mina,   w.lev_maxa,   w.cn_mina,  w.cn_maxa,
                                           w.lev_mind,   w.lev_maxd,   w.cn_mind,  w.cn_maxd,
                                           w.chber_mind, w.chber_maxd, w.mer_mind, w.mer_maxd};
    for (TextBox *f : limits)
        f->setEnabled(!plan);
}

} // namespace

void realtime::barracomandi_ButtonClick(const QString &key)
{
    RecordSet &planList = app().plans.plan_list;
    RecordSet &programs = app().plans.plan_programs;
    // Without the plan database (a start-up that could not open it) the plan keys have nothing
    // to work on: the operator is told so, and the window goes on in single-element mode.
    const bool planKey = key == QLatin1String("group") || key == QLatin1String("previous") ||
                         key == QLatin1String("next") || key == QLatin1String("previous_prog") ||
                         key == QLatin1String("next_prog") || key == QLatin1String("multiple_acq");
    if (planKey && !plans_) {
        app().dialogs.messageBox(own_message("no_plan_database", app().language), QStringLiteral("Error"),
                                 MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    try {
        if (key == QLatin1String("save")) {
            datamenagment();
        } else if (key == QLatin1String("single")) {
            show_plan_controls(*this, false);
            acq_mode = 1;
        } else if (key == QLatin1String("group")) {
            show_plan_controls(*this, true);
            acq_mode = 2;
            // The plan line starts on the plan of the first program on file. Commands are not
            // muted: a digital program brings the instrument's set-up into line as it loads.
            RecordSet &table = app().plans.program_table;
            table.moveFirst();
            if (!table.eof())
                grp_name->setText(trim_spaces(table.field(field::nome).toString()));
            crea_records_realtime();
        } else if (key == QLatin1String("previous") || key == QLatin1String("next")) {
            const MuteScope muted(link_); // unmuted however the step ends
            const bool forward = key == QLatin1String("next");
            if (planList.recordCount() == 0) {
                app().dialogs.beep();
                return;
            }
            // Past either end the list stays on its end record, with a beep.
            if (!plans_->move_plan(forward ? Step::Next : Step::Previous))
                app().dialogs.beep();
            grp_name->setText(trim_spaces(planList.field(field::nome).toString()).toUpper());
            prog_num->clear();
            crea_records_realtime();
        } else if (key == QLatin1String("previous_prog") || key == QLatin1String("next_prog")) {
            const MuteScope muted(link_); // unmuted however the step ends
            const bool forward = key == QLatin1String("next_prog");
            if (programs.recordCount() == 0) {
                app().dialogs.beep();
                return;
            }
            // One move in the browsing direction; false when it ran off the end, the set then
            // standing on the end record.
            const auto step = [&] { return plans_->move_program(forward ? Step::Next : Step::Previous); };
            if (!step())
                app().dialogs.beep();
            while (!monitored(programs)) {
                if (!step())
                    break;
            }
            mostra_record_realtime();
        } else if (key == QLatin1String("analogico")) {
            analogmode();
        } else if (key == QLatin1String("qpsk")) {
            digitalmode();
        } else if (key == QLatin1String("single_acq")) {
            acq_busy = true;
            measure();
            storemeas();
            acq_busy = false;
        } else if (key == QLatin1String("multiple_acq")) {
            rewind_plan_run(); // a plan that cannot be read starts no run
            acq_busy = true;
            Timer2->start();
        } else if (key == QLatin1String("start")) {
            timer_opt->show();
            Timer3->start();
            cmdstart->setText(QStringLiteral("&Start"));
        } else if (key == QLatin1String("stop")) {
            acq_busy = false;
            Timer1->stop();
            time_state->setColour(lamp_colour::grey);
            timer_opt->hide();
            // Any plan run ends here, also one started in plan mode before the operator went
            // back to single mode: "stop" means no further program is measured.
            Timer2->stop();
            if (acq_mode == 2 && plans_)
                plans_->move_program(Step::Last);
        } else if (key == QLatin1String("cancella")) {
            clear_page();
        } else if (key == QLatin1String("stampa")) {
            createdoc();
        }
        // "satellite", "terrestre", "qam" and "ofdm" have no action on this instrument.
    } catch (const DbError &) {
        // The handler ends here; an acquisition counts as running only while a plan run ticks.
        acq_busy = Timer2->isActive();
    }
}

void realtime::crea_records_realtime()
{
    if (!plans_)
        return; // no plan database: nothing to open
    try {
        // The plan opens with its programs and its configuration each on the first record, and
        // showing a program moves neither.
        plans_->open_plan(grp_name->text());
        mostra_record_realtime();
    } catch (const DbError &) {
        // The plan cannot be opened: the window keeps what it shows.
    }
}

void realtime::mostra_record_realtime()
{
    const RecordSet &programs = app().plans.plan_programs;
    const RecordSet &config = app().plans.plan_config;
    try {
        if (programs.bof() || programs.eof() || !monitored(programs))
            return;
    } catch (const DbError &) {
        return;
    }

    // Each field goes into its control in turn; the first one that cannot be shown ends the
    // loading there and the controls after it keep what they held.
    try {
        prog_num->setText(trim_spaces(read_text(programs, field::pg_num)));
        loading_controls = true;

        // The option's Click reads the frequency back; fsat is overwritten just after.
        if (read_flag(programs, field::loc_osc))
            locopt[0]->select();
        else
            locopt[1]->select();
        fsat->setText(read_text(programs, field::frequenza));

        // A plan has four oscillators: a program on the third or fourth must not be tuned with
        // whatever oscillator the box held before. Any other number leaves the box as it is.
        const int oscillator = read_int(programs, field::loc_osc0);
        if (oscillator >= 0 && oscillator <= 3)
            ol_freq->setText(oscillator_text(config, oscillator));

        select_list_index(satlnb_state, lnb_index(read_int(programs, field::lnb_volt)));
        // This window lists the tone as "ON", "OFF" while a program stores 1 for on and 0 for
        // off: show the program's tone as it is, not its mirror image.
        select_list_index(k22_state, realtime_tone_index(read_int(programs, field::K22)));

        const int digital = read_int(programs, field::sat_ad);
        if (digital == 0)
            analogmode();
        else if (digital == 1)
            digitalmode();

        srqpsk_txt->setText(read_text(programs, field::qpsk_symbolrate));
        loading_controls = false;

        const QString levMin = read_text(programs, field::lev_min);
        lev_mina->setText(levMin);
        lev_mind->setText(levMin);
        const QString levMax = read_text(programs, field::lev_max);
        lev_maxa->setText(levMax);
        lev_maxd->setText(levMax);
        const QString cnMin = read_text(programs, field::noise_min);
        cn_mina->setText(cnMin);
        cn_mind->setText(cnMin);
        const QString cnMax = read_text(programs, field::noise_max);
        cn_maxa->setText(cnMax);
        cn_maxd->setText(cnMax);
        chber_mind->setText(read_text(programs, field::chber_min));
        chber_maxd->setText(read_text(programs, field::chber_max));
        mer_mind->setText(read_text(programs, field::mer_min));
        mer_maxd->setText(read_text(programs, field::mer_max));
    } catch (const DbError &) {
        loading_controls = false;
    }
}

void realtime::rewind_plan_run()
{
    plan_run_done = false;
    if (plans_)
        plans_->move_program(Step::First);
}

bool realtime::acq_multi()
{
    RecordSet &programs = app().plans.plan_programs;
    try {
        if (!plans_)
            throw DbError(QStringLiteral("No plan database."));
        {
            const MuteScope muted(link_); // unmuted however the step ends
            if (plan_run_done || programs.eof()) {
                // The run is over: the next one starts from the first program.
                rewind_plan_run();
                acq_busy = false;
                return false;
            }
            if (!monitored(programs) && !plans_->move_program(Step::Next)) {
                rewind_plan_run();
                acq_busy = false;
                return false;
            }
            mostra_record_realtime();
        }
        if (monitored(programs)) {
            measure();
            storemeas();
        }
        // After the last program the run ends at the next tick, so that each program takes
        // one tick, the last one included.
        plan_run_done = !plans_->move_program(Step::Next);
        return true;
    } catch (const DbError &) {
        // The plan can no longer be read: end the run rather than tick on over it.
        acq_busy = false;
        return false;
    }
}

void realtime::Timer2_Timer()
{
    time_state->setColour(lamp_colour::red);
    Timer2->stop();
    if (acq_multi())
        Timer2->start();
}

void realtime::cmdstart_Click()
{
    const bool starting = !Timer1->isActive();
    if (acq_mode == 2) {
        try {
            rewind_plan_run();
        } catch (const DbError &) {
            // No plan open yet: a timed cycle then finds the plan's end at once.
        }
    }
    if (starting) {
        Timer1->start();
        cmdstart->setText(QStringLiteral("&Stop"));
    } else {
        Timer1->stop();
        cmdstart->setText(QStringLiteral("&Start"));
    }
    time_state->setColour(lamp_colour::grey);
}

void realtime::time_delay_Click()
{
    const int i = time_delay->listIndex();
    if (i >= 0 && i < int(intervalSeconds.size()))
        timer_countdown = intervalSeconds[size_t(i)];
}

void realtime::Timer1_Timer()
{
    // The countdown holds while an acquisition or a plan run is in progress, so the next cycle
    // is counted from the end of this one.
    if (acq_busy)
        return;
    timer_countdown -= 1;
    if (timer_countdown > 0)
        return;

    time_state->setColour(lamp_colour::red);
    if (acq_mode == 1) {
        acq_busy = false;
        measure();
        storemeas();
    } else if (acq_mode == 2) {
        try {
            rewind_plan_run();
        } catch (const DbError &) {
            // No plan open: the run's first tick ends it.
        }
        acq_busy = true;
        Timer2->start();
    }
    time_state->setColour(lamp_colour::green);
    time_delay_Click();
}

void realtime::Timer3_Timer()
{
    time_act->setText(app().clock.now().toString(QStringLiteral("dd/MM HH:mm:ss")));
}

} // namespace zt7
