// Plans survive a writer killed with -9 at any moment: a child process creates plans, gives
// them programs and deletes them, over and over, and is killed at a random moment, 100 times on
// one database file (some runs start without the file, so that creations of the database are
// cut short too). After every kill the file opens without a word, passes SQLite's integrity
// check, and every plan is whole: its gruppo record, at least one program and exactly one
// configuration, with no program or configuration of a plan that is gone.
//
// Run with "--child-plans FILE RUN" the program is that child.

#include "fixtures/db_checks.h"
#include "plans/plan_tables.h"
#include "shell/db_schema.h"
#include "shell/dbengine.h"
#include "shell/plan_sets.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

using namespace zt7;
using namespace zt7::test;

namespace {

const QString nome = QStringLiteral("nome");

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Deletes what earlier runs left (plans of several programs), then creates plans with three
// programs each and deletes the one made two steps before, until it is killed.
int childPlans(const QString &path, const QString &run)
{
    try {
        std::unique_ptr<Database> db = Database::open(path);
        PlanSets sets;
        PlanTables plans(*db, sets);
        plans.reopen_lists();
        say("ready");

        QStringList old;
        for (RecordSet list = db->openTable(QStringLiteral("gruppo")); !list.eof(); list.moveNext())
            old << list.field(nome).toString();
        old.removeAll(QString::fromLatin1(starterPlanName));
        for (const QString &plan : old) {
            plans.delete_plan(plan);
            say("deleted " + plan.toUtf8());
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
            say("created " + plan.toUtf8());
            if (i > 2) {
                plans.delete_plan(QStringLiteral("R%1P%2").arg(run).arg(i - 2));
                say("deleted");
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
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QString::fromLatin1(databaseFileName));
        const QString journal = path + QStringLiteral("-journal");

        const quint32 seed = QRandomGenerator::system()->generate();
        QRandomGenerator random(seed);
        qInfo("seed %u", seed);

        int hotJournals = 0;
        int cutCreations = 0;
        int operationsSeen = 0;
        for (int run = 0; run < runs; ++run) {
            const bool fresh = run % 8 == 0;
            if (fresh) {
                QFile::remove(path);
                QFile::remove(journal);
            }
            QProcess child;
            child.setProgram(QCoreApplication::applicationFilePath());
            child.setArguments({QStringLiteral("--child-plans"), path, QString::number(run)});
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start();
            QVERIFY(child.waitForStarted());

            // The moment of the kill is the point of the test, so it is drawn at random: on a
            // fresh file within the first milliseconds (while the database is being created),
            // otherwise some time after the child is ready, while it creates and deletes plans.
            if (!fresh) {
                QDeadlineTimer ready(30000);
                while (!child.canReadLine() && !ready.hasExpired())
                    child.waitForReadyRead(int(ready.remainingTime()));
                QVERIFY2(child.readLine() == "ready\n", "the child did not open the database");
            }
            const int windowMs = fresh ? 25 : 60;
            QDeadlineTimer killAt(int(random.bounded(windowMs)));
            while (!killAt.hasExpired() && child.state() == QProcess::Running)
                child.waitForFinished(int(std::max<qint64>(1, killAt.remainingTime())));
            QCOMPARE(child.state(), QProcess::Running); // it never stops by itself
            child.kill();
            QVERIFY(child.waitForFinished(30000));
            operationsSeen += int(child.readAll().count('\n'));

            if (QFileInfo(journal).size() > 0)
                ++hotJournals;
            if (QFileInfo::exists(path) && QFileInfo(path).size() == 0)
                ++cutCreations;

            std::unique_ptr<Database> db;
            try {
                db = Database::open(path);
            } catch (const DbError &e) {
                QFAIL(qPrintable(QStringLiteral("run %1: %2").arg(run).arg(e.message())));
            }
            const QStringList faults = brokenPlans(*db);
            QVERIFY2(faults.isEmpty(),
                     qPrintable(QStringLiteral("run %1: %2").arg(run).arg(faults.join("; "))));
            db.reset();
            QCOMPARE(integrityCheck(path), QStringLiteral("ok"));
        }
        qInfo("kill9_runs=%d hot_journals=%d cut_creations=%d operations_done=%d", runs, hotJournals,
              cutCreations, operationsSeen);
        // Kills that all fell between transactions would prove nothing.
        QVERIFY2(hotJournals > 0, "no kill fell inside a transaction");
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--child-plans") == 0)
        return childPlans(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    tst_crash_plans test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crash_plans.moc"
