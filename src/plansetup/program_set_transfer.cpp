// The transfer of the shown plan into the instrument (download_group): the shown program is
// stored first, the operator confirms, then the instrument is prepared in the chosen way and
// every program of the plan is tuned and stored in the slot of its number, with its logger
// table entry. One exchange at a time; a transfer that loses the link stops at once and says
// how far it got, since a plan half written looks, in the field, like a plan written.

#include "plansetup/program_set.h"

#include "core/own_messages.h"
#include "db/plan_sets.h"
#include "instrument/commands.h"
#include "instrument/replies.h"
#include "kit/app_context.h"
#include "kit/dialogs.h"
#include "link/formats.h"
#include "link/link_scopes.h"
#include "link/modulo1.h"
#include "plans/plan_transfer.h"
#include "plans/program_record.h"

#include <algorithm>
#include <vector>

namespace zt7 {

void program_set::download_group(int modo, const QString &messaggio)
{
    if (!plans_ || !sets_hold_shown(Need::ShownProgram, "ps_plan_deleted_elsewhere_transfer"))
        return;
    // Whatever the store reports (its own message), the transfer goes on with what is stored;
    // but not with a plan or program that another station deleted meanwhile (the window has
    // moved to one that is there).
    if (store_record(true) == StoreResult::Gone)
        return;

    if (app().dialogs.messageBox(messaggio + QLatin1Char('\r') + app().message(MessageRow::continue_question),
                                 QStringLiteral("ZT7"), MsgButtons::YesNo) != MsgResult::Yes)
        return;

    // The whole transfer is one job for the operator: the hourglass and the bar stay up between
    // its exchanges, not only during each.
    std::optional<BusyScope> busy;
    busy.emplace(app().link);

    // The plan as it is on file now, read whole in one short read before the first command:
    // the minutes on the line never send half of an edit another station makes meanwhile, and
    // hold no read open on the database.
    Modulo1 &link = app().link;
    PlanTables::Picture picture;
    try {
        picture = plans_->read_plan(openedPlan_);
    } catch (const DbError &e) {
        busy.reset();
        tell("ps_db_failed", e.message());
        return;
    }
    if (!picture.listed || !picture.config) {
        busy.reset();
        leave_deleted_plan("ps_plan_deleted_elsewhere_transfer");
        return;
    }
    const auto shownAt = std::find(picture.keys.begin(), picture.keys.end(), shown_.rowid);
    if (shownAt == picture.keys.end()) {
        busy.reset();
        tell("ps_program_gone", openedPlan_);
        crea_records();
        return;
    }
    const std::vector<ProgramRecord> &plan = picture.programs;
    const double chbw = plan[size_t(shownAt - picture.keys.begin())].satchbw; // of the program shown
    // The oscillator list holds the plan's oscillators of the same moment.
    {
        const int entry = lo_index;
        ol_optval->clear();
        for (const double lo : picture.config->loc_osc)
            ol_optval->addItem(plain_number(lo));
        if (entry >= 0 && entry < ol_optval->count())
            ol_optval->setListIndex(entry);
        configVersion_ = picture.configVersion;
        shownOscillators_ = picture.config->loc_osc;
    }

    // Step 7 in every case: the window ends on the plan's first program.
    const auto show_first = [&] {
        try {
            plans_->move_program(PlanTables::Step::First);
        } catch (const DbError &) {
        }
        mostra_record();
    };

    refresh();
    PlanTransferInput input;
    input.programs = std::move(plan);
    input.chbw = chbw;
    input.level_unit = app().level_unit;
    const PlanTransferResult result = run_plan_transfer(
        link, TransferMode(modo == 1 || modo == 2 ? modo : 0), input,
        [this](const ProgramRecord &p) {
            const int k = program_oscillator(p);
            if (k < ol_optval->count())
                ol_optval->setListIndex(k); // as the operator's choice: lo_index follows
            return ol_optval->itemText(k);
        },
        [this](int, int) { refresh(); });
    busy.reset();
    show_first();
    if (result.end != TransferEnd::Done)
        tell(transfer_end_message(result.end), result.program);
    // A logger table listed past the instrument's positions: said once, when the transfer ends.
    if (result.tableCut)
        tell("ps_logger_table_cut", QString(), QStringLiteral("ZT7"));
}

} // namespace zt7
