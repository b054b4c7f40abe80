// Plans survive a writer killed with -9 at any moment: a child process creates plans, gives
// them programs and deletes them, over and over, and is killed at a random moment, 100 times on
// one database file (some runs start without the file, so that creations of the database are
// cut short too). After every kill the file opens without a word, passes SQLite's integrity
// check, and every plan is whole: its gruppo record, at least one program and exactly one
// configuration, with no program or configuration of a plan that is gone.
//
// Run with "--child-plans FILE RUN" the program is that child.

#include "db/db_schema.h"
#include "db/dbengine.h"
#include "db/plan_sets.h"
#include "fixtures/db_checks.h"
#include "fixtures/kill_loop.h"
#include "plans/plan_tables.h"

#include <QFileInfo>
#include <QTest>

#include <cstdio>

using namespace zt7;
using namespace zt7::test;

namespace {

const QString nome = QStringLiteral("nome");

// Deletes what earlier runs left (plans of several programs), then creates plans with three
// programs each and deletes the one made two steps before, until it is killed. Its arguments:
// the database file and the number of the run.
int childPlans(const QStringList &arguments)
{
    const QString path = arguments.value(0);
    const QString run = arguments.value(1);
    try {
        std::unique_ptr<Database> db = Database::open(path);
        PlanSets sets;
        PlanTables plans(*db, sets);
        plans.reopen_lists();
        tellParent("ready");

        QStringList old;
        for (RecordSet list = db->openTable(QStringLiteral("gruppo")); !list.eof(); list.moveNext())
            old << list.field(nome).toString();
        old.removeAll(QString::fromLatin1(starterPlanName));
        for (const QString &plan : old) {
            plans.delete_plan(plan);
            tellParent("deleted " + plan.toUtf8());
        }
        for (int i = 1;; ++i) {
            const QString plan = QStringLiteral("R%1P%2").arg(run).arg(i);
            plans.create_plan(plan);
            for (const char *number : {"001", "002"}) {
                RecordSet &programs = sets.plan_programs;
                programs.addNew();
                programs.setField(nome, plan);
                programs.setField(QStringLiteral("pg_num"), QLatin1String(number));
                programs.update();
            }
            tellParent("created " + plan.toUtf8());
            if (i > 2) {
                plans.delete_plan(QStringLiteral("R%1P%2").arg(run).arg(i - 2));
                tellParent("deleted");
            }
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "child: %s\n", e.what());
        return 2;
    }
}

// What is not whole, one line per fault; empty when every plan is.
QStringList brokenPlans(Database &db)
{
    QStringList faults = plansNotWhole(db);
    if (db.openTable(QStringLiteral("gruppo")).recordCount() == 0)
        faults.prepend(QStringLiteral("no plan at all"));
    return faults;
}

} // namespace

class tst_crash_plans : public QObject
{
    Q_OBJECT

private slots:
    void plansStayWholeAcrossKills()
    {
        constexpr int runs = 100;
        KillLoop loop;
        QVERIFY2(loop.ready(), qPrintable(loop.error()));
        const QString path = loop.filePath(QString::fromLatin1(databaseFileName));

        int hotJournals = 0;
        int cutCreations = 0;
        int operationsSeen = 0;
        for (int run = 0; run < runs; ++run) {
            const bool fresh = run % 8 == 0;
            if (fresh)
                removeDatabaseFiles(path);
            KilledChild child({QStringLiteral("--child-plans"), path, QString::number(run)}, loop);
            QVERIFY(child.start());

            // The moment of the kill is the point of the test, so it is drawn at random: on a
            // fresh file within the first milliseconds (while the database is being created),
            // otherwise some time after the child is ready, while it creates and deletes plans.
            if (!fresh)
                QVERIFY2(child.readsLine("ready"), "the child did not open the database");
            QVERIFY2(child.runsFor(loop.draw(fresh ? 25 : 60)), "the child stopped by itself");
            QVERIFY(child.kill());
            operationsSeen += int(child.readAll().count('\n'));

            if (hotJournal(path))
                ++hotJournals;
            if (QFileInfo::exists(path) && QFileInfo(path).size() == 0)
                ++cutCreations;

            const QStringList faults = faultsAfterKill(path, brokenPlans);
            QVERIFY2(faults.isEmpty(),
                     qPrintable(QStringLiteral("run %1: %2").arg(run).arg(faults.join("; "))));
        }
        qInfo("kill9_runs=%d hot_journals=%d cut_creations=%d operations_done=%d", runs, hotJournals,
              cutCreations, operationsSeen);
        // Kills that all fell between transactions would prove nothing.
        QVERIFY2(hotJournals > 0, "no kill fell inside a transaction");
    }
};

int main(int argc, char **argv)
{
    return killLoopMain<tst_crash_plans>(argc, argv, "--child-plans", ChildApp::Core, childPlans);
}

#include "tst_crash_plans.moc"
