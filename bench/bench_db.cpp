// db_browse_ms: the Plan Setup window moving to the next program of a 100-program plan and
// showing it, on the local database file and on a PostgreSQL server reached on its Unix socket
// (a server of the benchmark's own, as the tests make one); the median of 100 moves, each with
// the repaint that follows it.

#include "db/db_schema.h"
#include "fixtures/capturing_printer.h"
#include "fixtures/fake_clock.h"
#include "fixtures/pg_server.h"
#include "fixtures/plan_setup_rig.h"
#include "fixtures/queued_dialogs.h"
#include "fixtures/scripted_port.h"
#include "instrument/command_rules.h"
#include "kit/app_context.h"
#include "link/link_view.h"
#include "link/modulo1.h"
#include "plansetup/program_set.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

using namespace zt7;
using namespace zt7::test;

namespace {

// Stands in for the window the link reports to: every report is dropped, and the progress reads as
// a constant 0 of 100, so nothing is painted on the link's behalf while the moves are timed.
class QuietView final : public LinkView
{
public:
    void showProgress() override {}
    int progressValue() const override { return 0; }
    int progressMaximum() const override { return 100; }
    void setProgressValue(int) override {}
    void setBusyPointer(bool) override {}
    void setPortState(const QString &, const QColor &) override {}
    void tellEndlessReply(EndlessReply, const QString &) override {}
};

// The median of 100 moves on the database at target; nothing when it cannot be measured.
std::optional<double> browse(const DatabaseTarget &target, const char *name)
{
    // Each of these is handed to objects declared below it. Locals are destroyed in reverse order,
    // so the link goes before the port, clock and view it was built on; keep the order.
    FakeClock clock;
    ScriptedPort port(clock);
    QuietView view;
    Modulo1 link(port, clock, view, command_needs);
    QueuedDialogs dialogs;
    CapturingPrinter printer;
    AppContext app(link, clock, dialogs, printer);
    QTemporaryDir dir;
    app.app_path = dir.path() + QLatin1Char('/');
    app.language = Language::English;
    app.messages.load_messages();
    std::unique_ptr<Database> db;
    try {
        db = Database::open(target);
    } catch (const DbError &e) {
        std::fprintf(stderr, "db_browse_ms (%s): %s\n", name, qPrintable(e.message()));
        return std::nullopt;
    }
    // The app gets a plain pointer; the unique_ptr above stays the owner.
    app.db = db.get();
    app.plans.config_table = db->openTable(QStringLiteral("configurazione"));
    app.asl_set = db->openTable(QStringLiteral("asl"));

    PlanOnFile plan{QStringLiteral("BENCH"), {9750, 10600, 10000, 10000}, {}};
    // Programs are numbered "000" to "099"; the three digits matter, as the loop below compares
    // the shown text with "099".
    for (int i = 0; i < 100; ++i) {
        ProgramRecord p = startProgram(plan.name, QString::asprintf("%03d", i));
        if (i % 2 == 0) {
            p.loc_osc = false;
            p.loc_osc0 = 1;
            p.frequenza = QStringLiteral("11778");
            p.sat_ad = 1;
            p.lnb_volt = 2;
            p.K22 = 1;
            // Runs from "01" to "41" over the even programs and then starts again: i = 80 gives 40
            // % 41 + 1 = 41, i = 82 gives 41 % 41 + 1 = 1.
            p.logger_pos = QString::asprintf("%02d", i / 2 % 41 + 1);
            p.logger_state = 1;
        }
        plan.programs << p;
    }
    {
        // The block ends the transaction before the window is opened on the plan.
        Transaction scope(*db);
        PlanSetupRig::replacePlans(*db, app.plans, {plan});
        scope.commit();
    }

    PlanSetupRig rig;
    program_set &w = rig.open(app);
    w.show();
    // Lets the window's first paint happen here, so that it is not charged to the first move.
    QCoreApplication::processEvents();
    std::vector<double> ms;
    for (int i = 0; i < 100; ++i) {
        // There is no next program after the last, so the way back is made before the clock starts
        // and is not counted.
        if (w.prog_num->text() == QLatin1String("099")) {
            w.barracomando->click(QStringLiteral("previous")); // the only plan: back on its first program
            w.crea_records();
            QCoreApplication::processEvents();
        }
        // Read after the way back, so that the check below judges the timed move alone.
        const QString before = w.prog_num->text();
        using namespace std::chrono;
        const auto start = steady_clock::now();
        w.barracomando->click(QStringLiteral("next_prog"));
        // The click only queues the repaint; running the event loop inside the timed stretch makes
        // the figure include it.
        QCoreApplication::processEvents();
        ms.push_back(duration<double, std::milli>(steady_clock::now() - start).count());
        // A click that changed nothing would pass for a very fast move, so the whole run is given
        // up instead.
        if (w.prog_num->text() == before) {
            std::fprintf(stderr, "db_browse_ms (%s): the window did not move on from %s\n", name,
                         qPrintable(before));
            return std::nullopt;
        }
    }
    rig.close();
    std::sort(ms.begin(), ms.end());
    // With 100 sorted times the median lies between the 50th and the 51st, at indexes 49 and 50.
    return (ms[49] + ms[50]) / 2;
}

} // namespace

// Runs the same browse on both databases. Either one can fail without stopping the other: its
// reason goes to stderr and its figure is left out.
void db_browse_ms()
{
    QTemporaryDir dir;
    const std::optional<double> file =
        browse(DatabaseTarget::file(dir.filePath(QLatin1String(databaseFileName))), "file");
    PgServer server;
    std::optional<double> onServer;
    if (server.start())
        onServer = browse(server.emptyDatabase(QStringLiteral("bench")), "server");
    else
        std::fprintf(stderr, "db_browse_ms (server): %s\n", qPrintable(server.error()));
    if (file)
        std::printf("db_browse_file_ms=%.3f\n", *file);
    if (onServer)
        std::printf("db_browse_server_ms=%.3f\n", *onServer);
    // The joint figure is the slower of the two, so 3.2 ms on the file and 4.1 ms on the server
    // print 4.1; with only one measured it is not printed.
    if (file && onServer)
        std::printf("db_browse_ms=%.3f\n", std::max(*file, *onServer));
    std::fflush(stdout);
}
