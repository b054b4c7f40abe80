// Plan files from the Plan Setup window's menu: the shown plan exported as it is stored, and a
// plan imported from a file, written as the file holds it and then shown. The same files as the
// command-line program's "plan export" and "plan import".

#include "plansetup/program_set.h"

#include "core/own_messages.h"
#include "db/plan_sets.h"
#include "kit/app_context.h"
#include "kit/dialogs.h"
#include "plans/plan_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zt7 {

namespace {

const QString planFilter()
{
    return QStringLiteral("(*.json)|*.json");
}

} // namespace

void program_set::cmdexport_Click()
{
    if (!plans_ || openedPlan_.isEmpty())
        return;
    std::optional<PlanFile> plan;
    try {
        plan = load_plan(*app().db, openedPlan_);
    } catch (const DbError &e) {
        tell("ps_db_failed", e.message());
        return;
    }
    if (!plan)
        return;
    QString chosen;
    if (!app().dialogs.saveFile(planFilter(), chosen) || chosen.isEmpty())
        return;
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".json");
    // Whole or not at all: a file cut short by a full disk would be no plan file.
    QSaveFile file(chosen);
    const QByteArray bytes = plan_file_bytes(*plan);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        tell("plan_file_not_written", chosen);
}

void program_set::cmdimport_Click()
{
    if (!plans_)
        return;
    QString chosen;
    if (!app().dialogs.openFile(planFilter(), chosen) || chosen.isEmpty())
        return;
    QFile file(chosen);
    if (!file.open(QIODevice::ReadOnly)) {
        tell("plan_file_not_read", chosen);
        return;
    }
    const PlanFileRead read = read_plan_file(file.read(kMaxPlanFileBytes + 1));
    if (file.size() > kMaxPlanFileBytes) {
        tell("plan_file_too_large", chosen);
        return;
    }
    if (!read.plan) {
        const QString text = plan_file_problem_text(read.problem, app().language);
        app().dialogs.messageBox(text, QStringLiteral("Error"), MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    // While the Real Time window runs over a plan the shared sets stay where its run needs them.
    if (app().plan_run_active && app().plan_run_active()) {
        tell("ps_sets_in_run");
        return;
    }
    const PlanFile &plan = *read.plan;
    try {
        bool replace = false;
        if (plans_->find_plan(plan.name)) {
            if (app().dialogs.messageBox(own_message("plan_import_replace", app().language).arg(plan.name),
                                         QStringLiteral("QEVZT7"), MsgButtons::OkCancel) != MsgResult::Ok)
                return;
            replace = true;
        }
        store_plan(*app().db, plan, replace);
        plans_->reopen_lists();
    } catch (const DbError &e) {
        tell("ps_db_failed", e.message());
        return;
    }
    grp_name->setText(plan.name);
    crea_records();
}

} // namespace zt7
