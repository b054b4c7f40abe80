// transfer_ratio: a 100-program plan appended to the instrument ("accoda") from the Plan Setup
// window shown in the main window, the instrument sending at line speed, from the operator's
// Yes in the confirmation box to the end of the handler, against the floor of its exchanges
// (line_floor.h).

#include "db/db_schema.h"
#include "fixtures/plan_setup_rig.h"
#include "fixtures/queued_dialogs.h"
#include "fixtures/recording_link_view.h"
#include "fixtures/sim_fixture.h"
#include "instrument/command_rules.h"
#include "kit/app_context.h"
#include "kit/keyed_toolbar.h"
#include "line_floor.h"
#include "lines/qt_serial_port_service.h"
#include "link/clock.h"
#include "link/modulo1.h"
#include "plansetup/program_set.h"
#include "screen_program.h"

#include <memory>

using namespace zt7;
using namespace zt7::test;
using namespace bench;

namespace {

// 100 programs, half digital on an oscillator with supply, tone and a logger entry.
PlanOnFile hundred_programs()
{
    PlanOnFile plan{QStringLiteral("BENCH"), {9750, 10600, 10000, 10000}, {}};
    for (int i = 0; i < 100; ++i) {
        ProgramRecord p = startProgram(plan.name, QString::asprintf("%03d", i));
        if (i % 2 == 0) {
            p.loc_osc = false;
            p.loc_osc0 = 1;
            p.frequenza = QStringLiteral("11778");
            p.sat_ad = 1;
            p.lnb_volt = 2;
            p.K22 = 1;
            // Only even i come here, so i / 2 runs from 0 to 49 and the position wraps after 41: i
            // = 80 gives 41, i = 82 gives 01 again. Positions 01 to 09 are thus used twice.
            p.logger_pos = QString::asprintf("%02d", i / 2 % 41 + 1);
            p.logger_state = 1;
        } else {
            p.frequenza = QStringLiteral("1450");
        }
        plan.programs << p;
    }
    return plan;
}

} // namespace

void transfer_ratio()
{
    ScreenProgram p;
    const QString why = p.start({QStringLiteral("--wire")}, [](const QString &folder) {
        // The handle is released when this lambda returns, before the main window loads its
        // database.
        std::unique_ptr<Database> db =
            Database::open(folder + QLatin1Char('/') + QLatin1String(databaseFileName));
        PlanSets sets;
        PlanSetupRig::replacePlans(*db, sets, {hundred_programs()});
    });
    if (!why.isEmpty())
        return printFailure("transfer_ratio", why);
    auto *w = qobject_cast<program_set *>(p.open(QStringLiteral("program")));
    if (!w)
        return printFailure("transfer_ratio", QStringLiteral("the Plan Setup window did not open"));
    ScreenProgram::settle();

    // Lines received while the program came up stay out of the count and the cost.
    const qsizetype before = p.received().size();
    // The answer must be queued before the click, because the click returns only after the
    // handler, with its modal box, has ended. answeredAt is zeroed so that a nonzero value later
    // proves the Yes was given in this transfer.
    p.boxes.expect(QMessageBox::Yes);
    p.boxes.answeredAt = 0;
    w->barracomando->click(QStringLiteral("accoda"));
    const double end = wallSeconds();
    ScreenProgram::settle();

    const QStringList lines = p.received();
    const qsizetype commands = lines.size() - before;
    // A transfer cut short would also give a low time, so it is rejected: the Yes must have been
    // given, no other box seen, the link still up and at least 1000 lines received, ten per
    // program on average.
    if (p.boxes.answeredAt == 0 || !p.boxes.unexpected.isEmpty() || !p.link.port_connected || commands < 1000)
        return printFailure("transfer_ratio",
                            QStringLiteral("the transfer did not run through (%1 commands%2)")
                                .arg(commands)
                                .arg(p.boxes.unexpected.isEmpty()
                                         ? QString()
                                         : QStringLiteral("; ") + p.boxes.unexpected.join(u' ')));
    // answeredAt is stamped just before the button is clicked, so the time the box stood waiting
    // is not counted.
    const double ms = (end - p.boxes.answeredAt) * 1000.0;
    const double floorMs = exchangesFloorMs(lines, before);
    printFigure("transfer_commands", double(commands));
    printFigure("transfer_ms", ms, QStringLiteral("<=%1").arg(1.08 * floorMs, 0, 'f', 1),
                QString::number(floorMs, 'f', 1));
    // For example, 21000 ms over a floor of 20000 ms with 1250 commands gives 0.8 ms here and a
    // ratio of 1.05.
    printFigure("transfer_above_floor_per_exchange_ms", (ms - floorMs) / double(commands));
    printFigure("transfer_ratio", ms / floorMs, QStringLiteral("<=1.08"), QStringLiteral("1"));
}
