// Editing in the Plan Setup window: opening a plan, showing a program, storing the window's
// fields as a new or an updated program, creating and deleting plans and programs, browsing,
// and the toolbar.
//
// A store checks everything first and then writes, in one transaction: when a check fails
// nothing is written, and the operator is told what failed. Deletions and plan creation are
// single transactions too (PlanTables).

#include "plansetup/program_set.h"

#include "core/own_messages.h"
#include "db/plan_sets.h"
#include "instrument/diseqc_commands.h"
#include "instrument/tuning_rules.h"
#include "kit/app_context.h"
#include "kit/dialogs.h"
#include "link/formats.h"
#include "plans/program_record.h"
#include "plans/program_rules.h"

#include <QAction>

namespace zt7 {

namespace {

// A field whose value has no entry in its list (a DiSEqC index of 80, an LNB value of 5).
struct UnshowableField
{
};

void select_entry(ComboList *list, int index)
{
    if (index < 0 || index >= list->count())
        throw UnshowableField{};
    list->setListIndex(index);
}

// The list's entry, the first when none is chosen.
int chosen_entry(ComboList *list)
{
    if (list->currentIndex() < 0)
        list->setListIndex(0);
    return list->currentIndex();
}

class Flag
{
public:
    explicit Flag(bool &f) : f_(f) { f_ = true; }
    ~Flag() { f_ = false; }
    Flag(const Flag &) = delete;
    Flag &operator=(const Flag &) = delete;

private:
    bool &f_;
};

} // namespace

void program_set::crea_records()
{
    if (!plans_)
        return;
    RecordSet &programs = app().plans.plan_programs;
    RecordSet &config = app().plans.plan_config;
    try {
        plans_->open_plan(grp_name->text());
        openedPlan_ = trim_spaces(grp_name->text()).toUpper();
        programs.moveFirst();
        config.moveFirst();
    } catch (const DbError &e) {
        tell("ps_db_failed", e.message());
        return;
    }
    mostra_record();
    try {
        config.moveFirst();
    } catch (const DbError &) {
    }
}

void program_set::show_fields()
{
    const RecordSet &programs = app().plans.plan_programs;
    shown_ = Bookmark{};
    if (programs.bof() || programs.eof())
        throw UnshowableField{}; // a plan without programs
    // Noted before anything is filled: a showing that stops half way keeps what it filled
    // (Update then writes the fields onto this record), never the record shown before.
    shown_ = programs.bookmark();
    shownVersion_ = programs.version(); // read with the fields below, in one read
    const ProgramRecord r = read_program(programs);

    {
        // The options and lists below raise their Clicks as the operator's would; the frequency
        // is checked once at the end, against the program's own oscillator, not against the
        // states the cascade passes through on the way (an emptied list reads 0).
        const Flag showing(showing_);
        read_oscillators();
        prog_num->setText(trim_spaces(r.pg_num));
        sat_freq_txt->setText(r.frequenza);
        ol_opt[r.loc_osc ? 0 : 1]->select();
        select_entry(ol_optval, r.loc_osc0);
        cmd_dig->setValue(r.sat_ad);
        srqpsk_txt->setText(r.qpsk_symbolrate);
        chbw_txt->setText(format_pattern(r.satchbw, QStringLiteral("00")));
        select_entry(diseqc_cmd, r.diseqc_cmd);
        select_entry(diseqc_cmd2, r.diseqc_cmd2);
        select_entry(lnb_state, lnb_index(r.lnb_volt));
        select_entry(k22_state, setup_tone_index(r.K22));
        logger_pos->setEditText(trim_spaces(r.logger_pos));
        logger_state->setValue(r.logger_state);
        monitor_state->setValue(int(r.monitor_state));
        lev_mintxt->setText(r.lev_min);
        lev_maxtxt->setText(r.lev_max);
        cn_mintxt->setText(r.noise_min);
        cn_maxtxt->setText(r.noise_max);
        chber_mintxt->setText(r.chber_min);
        chber_maxtxt->setText(r.chber_max);
        mer_mintxt->setText(r.mer_min);
        mer_maxtxt->setText(r.mer_max);
    }
    const FrequencyBand band = frequency_band(r.loc_osc, text_value(ol_optval->itemText(r.loc_osc0)));
    sat_freq_txt->setText(clamp_program_frequency(r.frequenza, band));
}

void program_set::mostra_record()
{
    try {
        show_fields();
        return;
    } catch (const DbError &) {
    } catch (const UnshowableField &) {
    }
    // Recovery: a plan that cannot be shown is created (nothing happens when it exists).
    QString name = trim_spaces(grp_name->text()).toUpper();
    if (name.isEmpty()) {
        name = QStringLiteral("TEST");
        grp_name->setText(name);
    }
    add_new(name);
}

void program_set::add_new(const QString &qry)
{
    if (!plans_)
        return;
    try {
        if (plans_->find_plan(qry))
            return;
        plans_->create_plan(qry);
    } catch (const DbError &e) {
        tell("ps_db_failed", e.message());
        return;
    }
    crea_records();
    mostra_record();
}

bool program_set::sets_hold_shown(Need need, const char *planGone)
{
    if (!plans_)
        return false;
    // Nothing to update, delete or transfer: ends as a store that fails does, without a word,
    // and leaves the sets where they are.
    if (need == Need::ShownProgram && !shown_.isValid())
        return false;
    RecordSet &programs = app().plans.plan_programs;
    RecordSet &config = app().plans.plan_config;
    bool same = false;
    bool gone = false;
    try {
        same = programs.isOpen() && config.isOpen() && config.recordCount() > 0;
        if (same) {
            config.moveFirst();
            same = trim_spaces(read_text(config, field::nome)).compare(openedPlan_, Qt::CaseInsensitive) == 0;
        }
        // The program shown must still be the current one, also when only the plan is needed:
        // the sets stand elsewhere only when the Real Time window moved them.
        if (same && shown_.isValid())
            same = !programs.bof() && !programs.eof() && programs.bookmark() == shown_;
    } catch (const DbError &e) {
        same = false;
        gone = e.kind() == DbError::Kind::Gone;
    }
    if (same)
        return true;
    // The plan's configuration is no longer on file: another station deleted the plan.
    try {
        if (gone && !plans_->plan_exists(openedPlan_)) {
            leave_deleted_plan(planGone);
            return false;
        }
    } catch (const DbError &e) {
        tell("ps_db_failed", e.message());
        return false;
    }

    // The Real Time window moved the shared sets. While it runs over a plan they stay where
    // its run needs them.
    if (app().plan_run_active && app().plan_run_active()) {
        tell("ps_sets_in_run");
        return false;
    }
    try {
        plans_->open_plan(openedPlan_);
        config.moveFirst();
    } catch (const DbError &e) {
        tell("ps_db_failed", e.message());
        return false;
    }
    if (shown_.isValid()) {
        try {
            programs.setBookmark(shown_);
        } catch (const DbError &) {
            tell("ps_program_gone", openedPlan_);
            return false;
        }
    }
    tell("ps_sets_reopened", openedPlan_, QStringLiteral("QEVZT7"));
    return true;
}

void program_set::tell_not_stored(NotStored why, const QString &detail)
{
    const bool limit = why == NotStored::LevelMinimum;
    if (!oscillatorWritten_) {
        tell(limit ? "ps_level_min_not_number" : "ps_store_failed", detail);
        return;
    }
    const Language language = app().language;
    const QString reason =
        limit ? own_message("ps_level_min_not_number_reason", language).arg(detail) : detail;
    const QString text =
        own_message("ps_osc_written_program_not_stored", language)
            .arg(QString::number(oscillatorWritten_->first + 1), oscillatorWritten_->second, reason);
    app().dialogs.messageBox(text, QStringLiteral("Error"), MsgButtons::Ok, MsgIcon::Exclamation);
}

program_set::StoreResult program_set::refused_by_database(const DbError &e, bool oscillators)
{
    switch (e.kind()) {
    case DbError::Kind::Changed: {
        const QString text =
            own_message(oscillators ? "ps_oscillators_changed_elsewhere" : "ps_program_changed_elsewhere",
                        app().language)
                .arg(trim_spaces(prog_num->text()), openedPlan_);
        if (app().dialogs.messageBox(text, QStringLiteral("QEVZT7"), MsgButtons::YesNo,
                                     MsgIcon::Exclamation) == MsgResult::Yes)
            mostra_record(); // what is stored now, with its versions
        return StoreResult::Changed;
    }
    case DbError::Kind::Gone:
        try {
            if (!plans_->plan_exists(openedPlan_)) {
                leave_deleted_plan("ps_plan_deleted_elsewhere");
            } else {
                app().dialogs.messageBox(own_message("ps_program_deleted_elsewhere", app().language)
                                             .arg(trim_spaces(prog_num->text()), openedPlan_),
                                         QStringLiteral("Error"), MsgButtons::Ok, MsgIcon::Exclamation);
                crea_records();
            }
        } catch (const DbError &again) {
            tell("ps_db_failed", again.message());
        }
        return StoreResult::Gone;
    case DbError::Kind::Unreachable:
        if (!oscillatorWritten_) {
            tell("ps_store_server_lost", e.message());
            return StoreResult::Failed;
        }
        break;
    default:
        break;
    }
    tell_not_stored(NotStored::Database, e.message());
    return StoreResult::Failed;
}

void program_set::leave_deleted_plan(const char *what)
{
    const QString deleted = openedPlan_;
    plans_->reopen_lists();
    QString shown = QStringLiteral("TEST");
    if (plans_->move_plan(PlanTables::Step::First))
        shown = trim_spaces(read_text(app().plans.plan_list, field::nome)).toUpper();
    app().dialogs.messageBox(own_message(what, app().language).arg(deleted, shown), QStringLiteral("Error"),
                             MsgButtons::Ok, MsgIcon::Exclamation);
    grp_name->setText(shown);
    if (app().plans.plan_list.recordCount() == 0)
        add_new(shown);
    else
        crea_records();
}

program_set::StoreResult program_set::store_record(bool update)
{
    if (!sets_hold_shown(update ? Need::ShownProgram : Need::Plan))
        return StoreResult::SetsRefused;
    RecordSet &programs = app().plans.plan_programs;
    ProgramRecord rec;
    Bookmark mark; // updating: the record shown; adding: where the program set stood, if anywhere
    double oscillator = 0;
    try {
        check_prog_num();
        const QString number = prog_num->text();
        if (!update) {
            logger_pos->setEditText(QString());
            // A plan without programs has no current one; the new program is its first.
            if (!programs.bof() && !programs.eof())
                mark = programs.bookmark();
            if (plans_->find_program_by_number(number)) {
                app().dialogs.beep();
                app().dialogs.beep();
                app().dialogs.messageBox(app().message(MessageRow::program_exists), QStringLiteral("Error"),
                                         MsgButtons::Ok, MsgIcon::Exclamation);
                return StoreResult::Refused;
            }
            QStringList positions;
            for (programs.moveFirst(); !programs.eof(); programs.moveNext())
                positions << read_text(programs, field::logger_pos);
            if (mark.isValid())
                programs.setBookmark(mark);
            logger_pos->setEditText(next_logger_position(positions));
            rec.nome = openedPlan_; // the plan the sets were opened on, not a name typed since
            logger_state->setValue(1);
            diseqc_cmd->setListIndex(diseqc_cmd->count() - 1);
        } else {
            mark = programs.bookmark();
            rec.nome = read_text(programs, field::nome);
            const QString position = stored_logger_position(logger_pos->currentText());
            const auto refuse = [&](MessageRow row) {
                programs.setBookmark(mark);
                app().dialogs.beep();
                app().dialogs.beep();
                app().dialogs.messageBox(app().message(row), QStringLiteral("Error"), MsgButtons::Ok,
                                         MsgIcon::Exclamation);
                return StoreResult::Refused;
            };
            if (!position.isEmpty() && plans_->find_program_by_number(number) &&
                plans_->find_program_by_logger_position(position) &&
                text_value(number) != text_value(read_text(programs, field::pg_num))) {
                return refuse(MessageRow::logger_program_exists);
            }
            // A number that another program of the plan has would give two programs one slot.
            if (plans_->find_program_by_number(number) && programs.bookmark() != mark)
                return refuse(MessageRow::program_exists);
            programs.setBookmark(mark);
        }
        rec.pg_num = number;

        oscillator = text_value(clamp_oscillator(ol_optval->currentText()));
        if (lo_index >= 0 && lo_index < ol_optval->count())
            ol_optval->setItemText(lo_index, plain_number(oscillator));
        if (lo_index >= 0 && lo_index < ol_optval->count())
            ol_optval->setListIndex(lo_index);

        frequency_rule();
        rec.frequenza = sat_freq_txt->text();
        rec.loc_osc = ol_opt[0]->isChecked();
        rec.loc_osc0 = chosen_entry(ol_optval);
        srqpsk_txt_LostFocus();
        rec.qpsk_symbolrate = trim_spaces(srqpsk_txt->text());
        chbw_txt_LostFocus();
        rec.satchbw = text_value(chbw_txt->text());
        rec.sat_ad = cmd_dig->value();
        rec.lnb_volt = lnb_volt_of_index(chosen_entry(lnb_state));
        rec.K22 = k22_of_setup_index(chosen_entry(k22_state));
        rec.diseqc_cmd = chosen_entry(diseqc_cmd);
        rec.diseqc_cmd2 = chosen_entry(diseqc_cmd2);
        logger_pos->setEditText(stored_logger_position(logger_pos->currentText()));
        rec.logger_pos = logger_pos->currentText();
        rec.logger_state = logger_state->value();

        const std::optional<LimitTexts> limits = apply_limit_rules(
            {lev_mintxt->text(), lev_maxtxt->text(), cn_mintxt->text(), cn_maxtxt->text(),
             chber_mintxt->text(), chber_maxtxt->text(), mer_mintxt->text(), mer_maxtxt->text()},
            checked_unit());
        if (!limits) {
            tell_not_stored(NotStored::LevelMinimum, lev_mintxt->text());
            monitor_opt->show();
            lev_mintxt->setFocus();
            return StoreResult::Failed;
        }
        lev_mintxt->setText(limits->lev_min);
        lev_maxtxt->setText(limits->lev_max);
        cn_mintxt->setText(limits->noise_min);
        cn_maxtxt->setText(limits->noise_max);
        chber_mintxt->setText(limits->chber_min);
        chber_maxtxt->setText(limits->chber_max);
        mer_mintxt->setText(limits->mer_min);
        mer_maxtxt->setText(limits->mer_max);
        rec.lev_min = limits->lev_min;
        rec.lev_max = limits->lev_max;
        rec.noise_min = limits->noise_min;
        rec.noise_max = limits->noise_max;
        rec.chber_min = limits->chber_min;
        rec.chber_max = limits->chber_max;
        rec.mer_min = limits->mer_min;
        rec.mer_max = limits->mer_max;
        rec.monitor_state = monitor_state->value();
        // An empty box reads as a null text, which the database would keep as "no value"; a
        // program with a field of no value could not be shown again.
        for (QString *t : {&rec.nome, &rec.pg_num, &rec.frequenza, &rec.qpsk_symbolrate, &rec.logger_pos,
                           &rec.lev_min, &rec.lev_max, &rec.noise_min, &rec.noise_max, &rec.chber_min,
                           &rec.chber_max, &rec.mer_min, &rec.mer_max}) {
            if (t->isNull())
                *t = QLatin1String("");
        }
    } catch (const DbError &e) {
        tell_not_stored(NotStored::Database, e.message());
        return StoreResult::Failed;
    }

    // Everything checked: the oscillator and the program, all or nothing. When the database
    // refuses, the box of the write it refused gets the focus: the oscillator list, or the
    // number of the program that could not be written. Both writes check the row versions the
    // window showed, in the statements that write: another station's save since then refuses
    // the store. The configuration is written (or at least held) first, also for a new
    // program: then another station cannot delete the plan under the store.
    QWidget *writing = ol_optval;
    const bool oscillatorTyped = lo_index >= 0 && lo_index <= 3 &&
                                 (!configVersion_ || oscillator != shownOscillators_[size_t(lo_index)]);
    try {
        Transaction scope(*app().db);
        if (oscillatorTyped)
            plans_->store_oscillator(lo_index, oscillator, configVersion_);
        else
            plans_->hold_configuration();
        writing = prog_num;
        if (update) {
            programs.setBookmark(mark);
            if (shownVersion_ >= 0)
                programs.edit(shownVersion_);
            else
                programs.edit();
        } else {
            programs.addNew();
        }
        write_program(programs, rec);
        programs.update();
        scope.commit();
    } catch (const DbError &e) {
        const StoreResult result = refused_by_database(e, writing == ol_optval);
        if (result == StoreResult::Failed)
            writing->setFocus();
        return result;
    }
    // The saves raised the versions by one: what the window shows is now what is stored.
    if (update && shownVersion_ >= 0)
        ++shownVersion_;
    if (oscillatorTyped) {
        if (configVersion_)
            ++*configVersion_;
        shownOscillators_[size_t(lo_index)] = oscillator;
    }
    try {
        const int entry = lo_index;
        read_oscillators();
        if (entry >= 0 && entry < ol_optval->count())
            ol_optval->setListIndex(entry);
    } catch (const DbError &) {
    }
    return StoreResult::Stored;
}

void program_set::del_old()
{
    if (!plans_)
        return;
    try {
        if (app().plans.plan_list.recordCount() == 1)
            return;
        const QString name = trim_spaces(grp_name->text()).toUpper();
        if (app().dialogs.messageBox(app().message(MessageRow::remove_program) + name,
                                     QStringLiteral("QEVZT7"), MsgButtons::OkCancel) == MsgResult::Cancel)
            return;
        if (name.isEmpty())
            return;
        plans_->delete_plan(name);
        plans_->move_plan(PlanTables::Step::First);
        grp_name->setText(trim_spaces(read_text(app().plans.plan_list, field::nome)));
    } catch (const DbError &e) {
        tell("ps_db_failed", e.message());
        return;
    }
    crea_records();
}

void program_set::barracomando_ButtonClick(const QString &key)
{
    if (!plans_) {
        if (key != QLatin1String("monitor")) {
            tell("no_plan_database");
            return;
        }
    }
    RecordSet &programs = app().plans.plan_programs;
    try {
        if (key == QLatin1String("previous") || key == QLatin1String("next")) {
            const bool moved = plans_->move_plan(key == QLatin1String("next") ? PlanTables::Step::Next
                                                                              : PlanTables::Step::Previous);
            if (!moved)
                app().dialogs.beep();
            if (app().plans.plan_list.recordCount() == 0)
                return;
            grp_name->setText(trim_spaces(read_text(app().plans.plan_list, field::nome)).toUpper());
            crea_records();
        } else if (key == QLatin1String("new")) {
            const QString current = trim_spaces(grp_name->text()).toUpper();
            const std::optional<QString> name = new_plan_name(app().dialogs.inputBox(
                app().message(MessageRow::add_plan_code), QStringLiteral("Plan Setup"), current));
            if (!name)
                return;
            grp_name->setText(*name);
            // A plan of that name already: open it rather than keep showing the previous one.
            if (plans_->find_plan(*name))
                crea_records();
            else
                add_new(*name);
        } else if (key == QLatin1String("delete")) {
            del_old();
        } else if (key == QLatin1String("store_new")) {
            // A store that failed keeps the typed fields on screen, with the focus where it was put.
            const StoreResult result = store_record(false);
            if (result == StoreResult::SetsRefused || result == StoreResult::Failed)
                return;
            plans_->move_program(PlanTables::Step::Last);
            mostra_record();
        } else if (key == QLatin1String("store")) {
            store_record(true);
        } else if (key == QLatin1String("programma_delete")) {
            if (!sets_hold_shown())
                return;
            if (programs.recordCount() <= 1)
                return;
            const QString number = trim_spaces(read_text(programs, field::pg_num));
            if (app().dialogs.messageBox(app().message(MessageRow::remove_program) + number,
                                         QStringLiteral("QEVZT7"), MsgButtons::OkCancel) == MsgResult::Cancel)
                return;
            {
                Transaction scope(*app().db);
                programs.deleteCurrent();
                scope.commit();
            }
            crea_records();
            plans_->move_program(PlanTables::Step::First);
        } else if (key == QLatin1String("previous_prog") || key == QLatin1String("next_prog")) {
            const bool moved = plans_->move_program(
                key == QLatin1String("next_prog") ? PlanTables::Step::Next : PlanTables::Step::Previous);
            if (!moved)
                app().dialogs.beep();
            mostra_record();
        } else if (key == QLatin1String("monitor")) {
            monitor_opt->setVisible(monitor_opt->isHidden());
        } else if (key == QLatin1String("accoda") || key == QLatin1String("sostituisci") ||
                   key == QLatin1String("nuovo")) {
            const int modo = key == QLatin1String("accoda") ? 0 : key == QLatin1String("sostituisci") ? 1 : 2;
            download_group(modo, barracomando->tooltip(barracomando->indexOf(key)));
        }
    } catch (const DbError &e) {
        tell("ps_db_failed", e.message());
    }
}

} // namespace zt7
