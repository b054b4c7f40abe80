// The transfer of the shown plan into the instrument (download_group): the shown program is
// stored first, the operator confirms, then the instrument is prepared in the chosen way and
// every program of the plan is tuned and stored in the slot of its number, with its logger
// table entry. One exchange at a time; a transfer that loses the link stops at once and says
// how far it got, since a plan half written looks, in the field, like a plan written.

#include "plans/program_set.h"

#include "instrument/commands.h"
#include "instrument/replies.h"
#include "link/formats.h"
#include "link/link_scopes.h"
#include "link/modulo1.h"
#include "plans/plan_transfer.h"
#include "plans/program_record.h"
#include "shell/app_context.h"
#include "shell/dialogs.h"
#include "shell/own_messages.h"
#include "shell/plan_sets.h"

#include <vector>

namespace zt7 {

void program_set::download_group(int modo, const QString &messaggio)
{
    if (!plans_ || !sets_hold_shown())
        return;
    // Whatever the store reports (its own message), the transfer goes on with what is stored.
    store_record(true);

    if (app().dialogs.messageBox(messaggio + QLatin1Char('\r') + app().message(4), QStringLiteral("ZT7"),
                                 MsgButtons::YesNo) != MsgResult::Yes)
        return;

    // The whole transfer is one job for the operator: the hourglass and the bar stay up between
    // its exchanges, not only during each.
    std::optional<BusyScope> busy;
    busy.emplace(app().link);

    RecordSet &programs = app().plans.plan_programs;
    Modulo1 &link = app().link;
    std::vector<ProgramRecord> plan;
    double chbw = 0;
    try {
        chbw = read_number(programs, field::satchbw); // of the program shown
        for (programs.moveFirst(); !programs.eof(); programs.moveNext())
            plan.push_back(read_program(programs));
    } catch (const DbError &e) {
        busy.reset();
        tell("ps_db_failed", e.message());
        return;
    }

    // Sends one command; false when it did not take place (the link is down or was lost).
    const auto sent = [&](const QString &command) {
        send(command);
        return link.last_exchange_done();
    };
    // Step 7 in every case: the window ends on the plan's first program.
    const auto show_first = [&] {
        try {
            plans_->move_program(PlanTables::Step::First);
        } catch (const DbError &) {
        }
        mostra_record();
    };
    const auto lost = [&](const char *key, const QString &program = QString()) {
        busy.reset();
        show_first();
        tell(key, program);
    };

    refresh();
    if (!sent(cmd::measure()))
        return lost("ps_transfer_nothing_sent");

    if (modo == 1) {
        if (!sent(cmd::dataprogram_query()))
            return lost("ps_transfer_lost_preparing");
        // The logger table of this exchange, read in memory line by line at its character places.
        const QVector<LoggerEntry> active = active_logger_entries(link.reply_text);
        for (const LoggerEntry &e : active) {
            if (!sent(cmd::dataprogram_disable(e.position, e.program)))
                return lost("ps_transfer_lost_preparing");
        }
    } else if (modo == 2) {
        if (!sent(cmd::delete_all_programs()) || !sent(cmd::dataprogram_clear()))
            return lost("ps_transfer_lost_preparing");
    }
    if (!sent(cmd::chbw(chbw)) || !sent(cmd::unit(app().level_unit)))
        return lost("ps_transfer_lost_preparing");

    for (const ProgramRecord &p : plan) {
        QString oscillator;
        if (!p.loc_osc) {
            const int k = program_oscillator(p);
            if (k < ol_optval->count())
                ol_optval->setListIndex(k); // as the operator's choice: lo_index follows
            oscillator = ol_optval->itemText(k);
        }
        for (const QString &command : program_transfer_commands(p, oscillator)) {
            if (!sent(command))
                return lost("ps_transfer_lost_at", trim_spaces(p.pg_num));
        }
        refresh();
    }
    busy.reset();
    show_first();
}

} // namespace zt7
