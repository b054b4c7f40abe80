// The plan tables on both engines from one table of cases (the database file, and a database on
// a PostgreSQL server of the test's own): creating and deleting whole plans, the finds the plan
// editor relies on, the oscillators of a plan, the plan sets shared by the two windows, and a
// plan read whole in one moment.

#include "db/db_schema.h"
#include "db/dbengine.h"
#include "db/plan_sets.h"
#include "fixtures/db_checks.h"
#include "fixtures/db_engines.h"
#include "plans/plan_tables.h"
#include "plans/program_record.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <thread>

using namespace zt7;
using namespace zt7::test;

namespace {

const QString nome = QStringLiteral("nome");

int countOf(Database &db, const QString &table, const QString &plan)
{
    // Opens a record set of its own, so the count comes from the database and not from the shared
    // sets, which could still show an older state.
    return db.openFiltered(table, nome, plan).recordCount();
}

// Every plan's records, as "plan: programs/configurations", and the programs and
// configurations of no plan, straight from the file.
QStringList wholeness(Database &db)
{
    // On a sound database the result has one entry for each plan and nothing else. "SAT1: 2/1"
    // stands for two programs and one configuration; a record left behind by a deleted plan adds
    // an entry such as "programmi of no plan: SAT1".
    QStringList out;
    QStringList plans = column(db.openTable(QStringLiteral("gruppo")), nome);
    for (const QString &plan : plans) {
        out << QStringLiteral("%1: %2/%3")
                   .arg(plan)
                   .arg(countOf(db, QStringLiteral("programmi"), plan))
                   .arg(countOf(db, QStringLiteral("configurazione"), plan));
    }
    for (const char *table : {"programmi", "configurazione"}) {
        for (const QString &owner : column(db.openTable(QLatin1String(table)), nome)) {
            // A record may spell its plan's name in other letters, "sat1" for "SAT1", and still
            // belong to it.
            if (!plans.contains(owner, Qt::CaseInsensitive))
                out << QStringLiteral("%1 of no plan: %2").arg(QLatin1String(table), owner);
        }
    }
    return out;
}

} // namespace

// Each test runs once for each engine and starts from a new database with the starter plan open.
// Tests change data through plans_ and the shared sets, then check it twice where it matters: in
// those sets, and in record sets opened afresh from db_.
class tst_plan_tables : public QObject
{
    Q_OBJECT

    DbPlace place_;
    // Declared before the sets and plans_, so that it is destroyed after them; place_, which
    // opened it, goes last of all.
    std::unique_ptr<Database> db_;
    PlanSets sets_;
    std::unique_ptr<PlanTables> plans_;

    // Adds a program to the plan that is open, as the editor does.
    void addProgram(const QString &plan, const QString &number, const QString &loggerPos = QString())
    {
        // Writes through the shared set, so the program appears there as well as in the database.
        // The caller must have a plan open, and the name passed should be that plan's, since
        // nothing here compares the two.
        RecordSet &programs = sets_.plan_programs;
        programs.addNew();
        programs.setField(nome, plan);
        programs.setField(QStringLiteral("pg_num"), number);
        programs.setField(QStringLiteral("logger_pos"), loggerPos);
        // The record is stored here and not before. Fields not set above are left to their
        // defaults.
        programs.update();
    }

private slots:
    // Rows added for initTestCase are global in Qt Test: every test function, with each row of its
    // own, is repeated for each of them, and init() asks currentEngine() which one is on.
    void initTestCase_data() { addEngineRows(); }
    void init()
    {
        QVERIFY2(place_.prepare(currentEngine()), qPrintable(place_.error()));
        // An exception must not leave a test function, so a failed opening is turned into a test
        // failure with its message.
        try {
            db_ = place_.open();
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        sets_ = PlanSets{};
        // PlanTables is given the database and the sets and works on both, so it is built after
        // them. The lists are opened next, then a plan, because the operations tested expect open
        // sets.
        plans_ = std::make_unique<PlanTables>(*db_, sets_);
        plans_->reopen_lists();
        plans_->open_plan(QString::fromLatin1(starterPlanName));
    }
    void cleanup()
    {
        // The reverse of init(): first the object that works on the sets, then the sets, then the
        // database they were opened from.
        plans_.reset();
        sets_ = PlanSets{};
        db_.reset();
    }

    void createdPlanHasOneProgramAndConfigurationAtDefaults()
    {
        QVERIFY(plans_->create_plan(QStringLiteral("SAT1")));

        // The starter plan is in every new database, so the lists hold it beside the new one.
        QCOMPARE(column(sets_.plan_list, nome), (QStringList{"DEFAULT", "SAT1"}));
        QCOMPARE(sets_.program_table.recordCount(), 2);
        QCOMPARE(sets_.program_table.field(nome).toString(), QStringLiteral("SAT1")); // on its last record

        // The shared sets now hold the new plan.
        RecordSet &programs = sets_.plan_programs;
        // create_plan() also opens what it made. Other tests rely on this when they add programs
        // straight after it.
        QCOMPARE(programs.recordCount(), 1);
        QCOMPARE(programs.field(nome).toString(), QStringLiteral("SAT1"));
        QCOMPARE(programs.field(QStringLiteral("pg_num")).toString(), QStringLiteral("000"));
        QCOMPARE(programs.field(QStringLiteral("loc_osc")), QVariant(true));
        QCOMPARE(programs.field(QStringLiteral("diseqc_cmd")), QVariant(73));
        QCOMPARE(programs.field(QStringLiteral("chber_max")).toString(), QStringLiteral("3E-2"));
        QCOMPARE(programs.field(QStringLiteral("monitor_state")).toDouble(), 1.0);

        RecordSet &config = sets_.plan_config;
        QCOMPARE(config.recordCount(), 1);
        QCOMPARE(config.field(nome).toString(), QStringLiteral("SAT1"));
        // All four oscillators start at the same value, which storeOscillator() uses to see which
        // one was changed.
        for (const char *osc : {"loc_osc1", "loc_osc2", "loc_osc3", "loc_osc4"})
            QCOMPARE(config.field(QLatin1String(osc)).toDouble(), 10000.0);
    }

    void creatingExistingPlanAddsNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("same name") << "SAT1";
        QTest::newRow("other letter case") << "sat1";
    }
    void creatingExistingPlanAddsNothing()
    {
        QFETCH(QString, name);
        QVERIFY(plans_->create_plan(QStringLiteral("SAT1")));
        // Opens another plan first; otherwise the last check could not tell whether the refused
        // creation had opened SAT1.
        plans_->open_plan(QStringLiteral("DEFAULT"));

        QVERIFY(!plans_->create_plan(name));
        // Two in each table: one record of DEFAULT and one of SAT1, none from the second attempt.
        QCOMPARE(db_->openTable(QStringLiteral("gruppo")).recordCount(), 2);
        QCOMPARE(db_->openTable(QStringLiteral("programmi")).recordCount(), 2);
        QCOMPARE(db_->openTable(QStringLiteral("configurazione")).recordCount(), 2);
        QCOMPARE(sets_.plan_programs.field(nome).toString(), QStringLiteral("DEFAULT"));
    }

    void deletePlanRemovesAllItsRecordsOnly()
    {
        // SAT2 is created and filled before SAT1 because addProgram() writes to the plan opened
        // last. It is there to show that a deletion doesn't reach into a neighbour.
        plans_->create_plan(QStringLiteral("SAT2"));
        addProgram(QStringLiteral("SAT2"), QStringLiteral("001"));
        plans_->create_plan(QStringLiteral("SAT1"));
        for (const char *n : {"001", "002", "003"})
            addProgram(QStringLiteral("SAT1"), QLatin1String(n));
        // The three programs added and the 000 that came with the plan.
        QCOMPARE(countOf(*db_, QStringLiteral("programmi"), QStringLiteral("SAT1")), 4);

        // Asked for in small letters, while the records carry the name in capitals.
        plans_->delete_plan(QStringLiteral("sat1"));

        QCOMPARE(countOf(*db_, QStringLiteral("gruppo"), QStringLiteral("SAT1")), 0);
        QCOMPARE(countOf(*db_, QStringLiteral("configurazione"), QStringLiteral("SAT1")), 0);
        QCOMPARE(countOf(*db_, QStringLiteral("programmi"), QStringLiteral("SAT1")), 0);
        for (const char *other : {"DEFAULT", "SAT2"}) {
            QCOMPARE(countOf(*db_, QStringLiteral("gruppo"), QLatin1String(other)), 1);
            QCOMPARE(countOf(*db_, QStringLiteral("configurazione"), QLatin1String(other)), 1);
        }
        QCOMPARE(countOf(*db_, QStringLiteral("programmi"), QStringLiteral("SAT2")), 2);

        // The shared lists hold only records that still exist.
        QCOMPARE(column(sets_.plan_list, nome), (QStringList{"DEFAULT", "SAT2"}));
        QCOMPARE(column(sets_.program_table, nome), (QStringList{"DEFAULT", "SAT2", "SAT2"}));
        // The deleted plan was the open one, so its set must be empty now instead of showing
        // programs that are gone.
        QCOMPARE(sets_.plan_programs.recordCount(), 0);
    }

    void findsCompareAsText_data()
    {
        QTest::addColumn<bool>("byLogger");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected"); // pg_num found, or empty for none
        QTest::newRow("logger 5") << true << "5"
                                  << "001";
        QTest::newRow("logger 05") << true << "05"
                                   << "002";
        QTest::newRow("logger 005") << true << "005"
                                    << "";
        // DEFAULT's own program, 000, has no logger position and so is the one found for an empty
        // text.
        QTest::newRow("logger empty is the default program") << true << ""
                                                             << "000";
        QTest::newRow("number 002") << false << "002"
                                    << "002";
        QTest::newRow("number 2") << false << "2"
                                  << "";
    }
    void findsCompareAsText()
    {
        QFETCH(bool, byLogger);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // With these two the plan has 000 without a position, 001 at "5" and 002 at "05". A
        // comparison by number would take 5, 05 and 005 for the same position and find a program
        // in all three rows.
        addProgram(QStringLiteral("DEFAULT"), QStringLiteral("001"), QStringLiteral("5"));
        addProgram(QStringLiteral("DEFAULT"), QStringLiteral("002"), QStringLiteral("05"));
        plans_->open_plan(QStringLiteral("DEFAULT"));

        const bool found =
            byLogger ? plans_->find_program_by_logger_position(value) : plans_->find_program_by_number(value);
        // An empty expectation stands for no match, and the current record is looked at only after
        // a match.
        QCOMPARE(found, !expected.isEmpty());
        if (found)
            QCOMPARE(sets_.plan_programs.field(QStringLiteral("pg_num")).toString(), expected);
    }

    void findPlanIgnoresCase()
    {
        plans_->create_plan(QStringLiteral("HOTBIRD"));
        plans_->reopen_lists();
        QVERIFY(plans_->find_plan(QStringLiteral("hotbird")));
        QCOMPARE(sets_.plan_list.field(nome).toString(), QStringLiteral("HOTBIRD"));
        // The whole name has to match; a stored name that is only the beginning of it doesn't
        // count.
        QVERIFY(!plans_->find_plan(QStringLiteral("HOTBIRD2")));
    }

    void openingPlanReplacesTheSharedSets()
    {
        // The Plan Setup and Real Time windows each work through their own PlanTables on the
        // one PlanSets of the application.
        PlanTables realtime(*db_, sets_);
        // Both objects refer to the same sets, so opening a plan through one changes what the
        // other finds. Neither may assume that the plan it opened last is still the open one.
        PlanTables &setup = *plans_;
        setup.create_plan(QStringLiteral("SAT1"));
        addProgram(QStringLiteral("SAT1"), QStringLiteral("007"));

        realtime.open_plan(QStringLiteral("DEFAULT"));
        QVERIFY(!setup.find_program_by_number(QStringLiteral("007")));
        QCOMPARE(column(sets_.plan_config, nome), QStringList{"DEFAULT"});

        // SAT1 is opened again by the other object, in small letters, and setup finds 007 without
        // having opened anything itself.
        realtime.open_plan(QStringLiteral("sat1"));
        QVERIFY(setup.find_program_by_number(QStringLiteral("007")));
        QCOMPARE(column(sets_.plan_programs, QStringLiteral("pg_num")), (QStringList{"000", "007"}));

        setup.open_plan(QStringLiteral("DEFAULT"));
        QVERIFY(!realtime.find_program_by_number(QStringLiteral("007")));
        QCOMPARE(sets_.plan_programs.field(nome).toString(), QStringLiteral("DEFAULT"));
    }

    void browsingStopsAtTheEnds_data()
    {
        QTest::addColumn<bool>("planList"); // the plan list, or the plan's programs
        QTest::addColumn<int>("from");      // records after the first where the set stands
        // Kept as an int, which needs no registration as a column type, and turned back into a
        // Step in the test.
        QTest::addColumn<int>("step");      // PlanTables::Step
        QTest::addColumn<bool>("onRecord");
        QTest::addColumn<QString>("expected"); // pg_num, or plan name, then current

        using S = PlanTables::Step;
        QTest::newRow("program first") << false << 2 << int(S::First) << true << "000";
        QTest::newRow("program last") << false << 0 << int(S::Last) << true << "002";
        QTest::newRow("program next") << false << 0 << int(S::Next) << true << "001";
        // From record 2, which is 002, there is no next one: the move returns false and 002 stays
        // current.
        QTest::newRow("program next past the last stays on it")
            << false << 2 << int(S::Next) << false << "002";
        QTest::newRow("program previous") << false << 1 << int(S::Previous) << true << "000";
        QTest::newRow("program previous past the first stays on it")
            << false << 0 << int(S::Previous) << false << "000";
        QTest::newRow("plan next") << true << 0 << int(S::Next) << true << "SAT1";
        QTest::newRow("plan next past the last stays on it") << true << 1 << int(S::Next) << false << "SAT1";
        QTest::newRow("plan previous past the first stays on it")
            << true << 0 << int(S::Previous) << false << "DEFAULT";
        QTest::newRow("plan last") << true << 0 << int(S::Last) << true << "SAT1";
    }
    void browsingStopsAtTheEnds()
    {
        QFETCH(bool, planList);
        QFETCH(int, from);
        QFETCH(int, step);
        QFETCH(bool, onRecord);
        QFETCH(QString, expected);
        plans_->create_plan(QStringLiteral("SAT1"));
        plans_->reopen_lists();
        plans_->open_plan(QStringLiteral("DEFAULT"));
        addProgram(QStringLiteral("DEFAULT"), QStringLiteral("001"));
        addProgram(QStringLiteral("DEFAULT"), QStringLiteral("002"));
        // Opened again after the additions, so that the set holds 000, 001 and 002 from the
        // database and the moves below start from a known order.
        plans_->open_plan(QStringLiteral("DEFAULT"));

        RecordSet &set = planList ? sets_.plan_list : sets_.plan_programs;
        set.moveFirst();
        // Steps from the first record, so 0 leaves the set on 000 and 2 brings it to 002.
        for (int i = 0; i < from; ++i)
            set.moveNext();
        const auto s = PlanTables::Step(step);
        QCOMPARE(planList ? plans_->move_plan(s) : plans_->move_program(s), onRecord);
        // After a move past an end the set must be back on a record; at bof or eof there would be
        // no field to read.
        QVERIFY(!set.bof() && !set.eof());
        QCOMPARE(set.field(planList ? QString(nome) : QStringLiteral("pg_num")).toString(), expected);
    }

    void browsingAnEmptySetFindsNoRecord()
    {
        // No plan has this name, so the set opens without records. Even First and Last must then
        // return false instead of failing.
        plans_->open_plan(QStringLiteral("NO PLAN"));
        for (const PlanTables::Step s : {PlanTables::Step::First, PlanTables::Step::Last,
                                         PlanTables::Step::Next, PlanTables::Step::Previous}) {
            QVERIFY(!plans_->move_program(s));
            QVERIFY(sets_.plan_programs.eof());
        }
    }

    void storeOscillator_data()
    {
        QTest::addColumn<int>("k");
        QTest::newRow("first") << 0;
        QTest::newRow("second") << 1;
        QTest::newRow("third") << 2;
        QTest::newRow("fourth") << 3;
    }
    void storeOscillator()
    {
        QFETCH(int, k);
        plans_->create_plan(QStringLiteral("SAT1"));
        // The set has one record, so this moves past it and leaves no current record.
        sets_.plan_config.moveNext(); // the value goes to the plan's record wherever the set stands
        plans_->store_oscillator(k, 9750.5);

        RecordSet config = db_->openFiltered(QStringLiteral("configurazione"), nome, QStringLiteral("SAT1"));
        // k counts from 0 while the fields count from 1: with k = 2 only loc_osc3 becomes 9750.5,
        // and the other three keep 10000.
        for (int i = 0; i < 4; ++i) {
            const double expected = i == k ? 9750.5 : 10000.0;
            QCOMPARE(config.field(QStringLiteral("loc_osc%1").arg(i + 1)).toDouble(), expected);
        }
        // The configuration of the other plan must not have been written to.
        RecordSet other =
            db_->openFiltered(QStringLiteral("configurazione"), nome, QStringLiteral("DEFAULT"));
        QCOMPARE(other.field(QStringLiteral("loc_osc%1").arg(k + 1)).toDouble(), 10000.0);
    }

    // A create or delete that fails at its last step leaves no part of its work in the file,
    // and the shared sets where they stood, holding only records the file has.
    void compoundOperationIsAllOrNothing_data()
    {
        QTest::addColumn<bool>("create");
        // The write that is made to fail, in the words of a trigger. With one row for each of two
        // tables, the failure comes at different points of the operation, and whatever was done
        // before it has to be undone.
        QTest::addColumn<QString>("failing");
        QTest::newRow("create, configuration refused") << true << "BEFORE INSERT ON configurazione";
        QTest::newRow("create, program refused") << true << "BEFORE INSERT ON programmi";
        QTest::newRow("delete, programs refused") << false << "BEFORE DELETE ON programmi";
        QTest::newRow("delete, configuration refused") << false << "BEFORE DELETE ON configurazione";
    }
    void compoundOperationIsAllOrNothing()
    {
        QFETCH(bool, create);
        QFETCH(QString, failing);
        plans_->create_plan(QStringLiteral("SAT1"));
        addProgram(QStringLiteral("SAT1"), QStringLiteral("001"));
        plans_->reopen_lists();
        plans_->open_plan(QStringLiteral("SAT1"));
        QVERIFY(plans_->find_plan(QStringLiteral("SAT1")));
        // Puts each shared set on a record that is not its first: the list on SAT1, the two
        // program sets on 001. A set that was merely reopened by the failed operation would stand
        // elsewhere.
        sets_.plan_programs.moveNext();
        sets_.program_table.moveLast();
        const QStringList before{"DEFAULT: 1/1", "SAT1: 2/1"};
        QCOMPARE(wholeness(*db_), before);

        // Set only now, since the preparation above needs the same kinds of writes to succeed.
        place_.failWrites(failing, QStringLiteral("disk I/O error"));
        if (create)
            QVERIFY_THROWS_EXCEPTION(DbError, plans_->create_plan(QStringLiteral("SAT2")));
        else
            QVERIFY_THROWS_EXCEPTION(DbError, plans_->delete_plan(QStringLiteral("SAT1")));

        QCOMPARE(wholeness(*db_), before);
        // The positions first, because column() below goes through the sets to collect their
        // values.
        QCOMPARE(sets_.plan_list.field(nome).toString(), QStringLiteral("SAT1"));
        QCOMPARE(sets_.plan_programs.field(QStringLiteral("pg_num")).toString(), QStringLiteral("001"));
        QCOMPARE(sets_.program_table.field(QStringLiteral("pg_num")).toString(), QStringLiteral("001"));
        QCOMPARE(column(sets_.plan_list, nome), (QStringList{"DEFAULT", "SAT1"}));
        QCOMPARE(column(sets_.program_table, nome), (QStringList{"DEFAULT", "SAT1", "SAT1"}));
        QCOMPARE(column(sets_.plan_programs, QStringLiteral("pg_num")), (QStringList{"000", "001"}));
        // The plan that was open is still the open one: neither the refused SAT2 nor an empty set.
        QCOMPARE(column(sets_.plan_config, nome), QStringList{"SAT1"});
    }

    // A plan read whole for a transfer: the plan as it is on file at that moment, also when
    // another station added or deleted programs since this one opened it.
    void planReadWholeInOneMoment()
    {
        plans_->create_plan(QStringLiteral("SAT1"));
        addProgram(QStringLiteral("SAT1"), QStringLiteral("001"), QStringLiteral("5"));
        addProgram(QStringLiteral("SAT1"), QStringLiteral("002"), QStringLiteral("6"));
        // Index 1 is the second oscillator, checked again below as loc_osc[1].
        plans_->store_oscillator(1, 10600);
        plans_->open_plan(QStringLiteral("SAT1"));

        // A second connection plays the other station; this station's shared sets are not told of
        // its changes.
        std::unique_ptr<Database> other = place_.open();
        RecordSet elsewhere = other->openFiltered(QStringLiteral("programmi"), nome, QStringLiteral("SAT1"));
        // From 000 to 001, the record to be deleted.
        elsewhere.moveNext();
        elsewhere.deleteCurrent(); // 001
        elsewhere.addNew();
        // Written as sat1 and read below as Sat1, while the plan is SAT1: three spellings that
        // must come together as one plan.
        elsewhere.setField(nome, QStringLiteral("sat1"));
        elsewhere.setField(QStringLiteral("pg_num"), QStringLiteral("003"));
        elsewhere.setField(QStringLiteral("frequenza"), QStringLiteral("1450"));
        elsewhere.update();

        const PlanTables::Picture picture = plans_->read_plan(QStringLiteral("Sat1"));
        QVERIFY(picture.listed);
        QStringList numbers;
        for (const ProgramRecord &p : picture.programs)
            numbers << p.pg_num;
        // 001 is gone and 003 is there, though the shared set of this station was opened before
        // both changes. The picture is therefore read from the database and not taken from that
        // set.
        QCOMPARE(numbers, (QStringList{"000", "002", "003"}));
        QCOMPARE(picture.programs.back().frequenza, QStringLiteral("1450"));
        QCOMPARE(picture.programs.back().diseqc_cmd, 73);
        // Keys and programs run in parallel: the key at an index belongs to the program at the
        // same index.
        QCOMPARE(picture.keys.size(), picture.programs.size());
        QVERIFY(picture.config);
        QCOMPARE(picture.config->loc_osc[1], 10600.0);
        // The keys are the records' own: a bookmark on the first finds it in the shared set.
        sets_.plan_programs.setBookmark(Bookmark{picture.keys.front()});
        QCOMPARE(sets_.plan_programs.field(QStringLiteral("pg_num")).toString(), QStringLiteral("000"));

        // An unknown plan is not an error: the picture comes back not listed, without programs or
        // configuration.
        const PlanTables::Picture none = plans_->read_plan(QStringLiteral("NO PLAN"));
        QVERIFY(!none.listed);
        QVERIFY(none.programs.empty());
        QVERIFY(!none.config);
    }

    // Another station deletes the plan this one shows: a store of a program of it is refused,
    // and no program of no plan is left.
    void deletedPlanTakesNoNewProgram()
    {
        plans_->create_plan(QStringLiteral("SAT1"));
        // The version of the configuration as this station last saw it. Handing it to the store
        // lets a change made elsewhere in the meantime be noticed.
        const qint64 seen = sets_.plan_config.version();
        {
            std::unique_ptr<Database> other = place_.open();
            PlanSets otherSets;
            PlanTables otherPlans(*other, otherSets);
            // delete_plan() works on the lists, and the other station's sets are still unopened at
            // this point.
            otherPlans.reopen_lists();
            otherPlans.delete_plan(QStringLiteral("SAT1"));
        }
        try {
            // The configuration is written before the program, both in one transaction. The
            // exception passes by commit(), so no part of the store remains. It must be of kind
            // Gone, which tells a deleted plan from other failures.
            Transaction scope(*db_);
            plans_->store_oscillator(0, 9750, seen);
            addProgram(QStringLiteral("SAT1"), QStringLiteral("001"));
            scope.commit();
            QFAIL("a program was stored into a deleted plan");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), DbError::Kind::Gone);
        }
        QCOMPARE(plansNotWhole(*db_), QStringList());
        QCOMPARE(countOf(*db_, QStringLiteral("programmi"), QStringLiteral("SAT1")), 0);
    }

    // Another station deletes the plan while a store of this one is under way: its deletion
    // waits for the store, and then takes the program stored with the rest of the plan.
    void deletionRacingAStoreLeavesNoProgramBehind()
    {
        plans_->create_plan(QStringLiteral("SAT1"));
        QString failure;
        std::unique_ptr<std::thread> deleter;
        {
            Transaction scope(*db_);
            // The configuration goes first: writing it is what makes a deletion elsewhere wait
            // until this transaction ends.
            plans_->store_oscillator(0, 9750, sets_.plan_config.version());
            addProgram(QStringLiteral("SAT1"), QStringLiteral("001"), QStringLiteral(""));
            // The target is fetched here, before the thread starts, and the thread opens its own
            // database and sets from it, so the two sides share no connection.
            deleter = std::make_unique<std::thread>([&, target = place_.target()] {
                try {
                    std::unique_ptr<Database> other = Database::open(target);
                    PlanSets otherSets;
                    PlanTables otherPlans(*other, otherSets);
                    otherPlans.reopen_lists();
                    otherPlans.delete_plan(QStringLiteral("SAT1"));
                } catch (const DbError &e) {
                    // An exception leaving a thread would end the whole program, so its message is
                    // carried out. It is read only after join(), when the thread no longer writes
                    // to it.
                    failure = e.message();
                }
            });
            // The deletion is under way and waits for this store.
            if (place_.engine() == DbEngine::Server) {
                // The server can be asked whether a session is waiting for a lock, so the test
                // goes on as soon as it sees the deletion wait, or fails after five seconds.
                QTRY_COMPARE_WITH_TIMEOUT(
                    place_
                        .sql({QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE "
                                             "wait_event_type = 'Lock'")})
                        .toInt(),
                    1, 5000);
            } else {
                // A database file has no such view to ask; a pause gives the other thread time to
                // reach its deletion.
                QTest::qWait(300);
            }
            // Must come before join(): the deletion waits for this transaction, and joining first
            // would leave each side waiting for the other.
            scope.commit();
        }
        deleter->join();
        QCOMPARE(failure, QString());
        // An empty list means that no plan lacks a part and no part lacks its plan.
        QCOMPARE(plansNotWhole(*db_), QStringList());
        QCOMPARE(db_->openTable(QStringLiteral("programmi")).recordCount(), 1); // DEFAULT's
    }

    // While a store of this station holds the plan's configuration, another station cannot
    // delete the plan (it gives up at its time-out, all of its deletion undone); afterwards it can,
    // and the program stored meanwhile goes with the plan.
    void storeHoldsThePlanAgainstDeletion()
    {
        plans_->create_plan(QStringLiteral("SAT1"));
        OpenOptions quick;
        // Both sides run in one thread here, so the deletion can't be waited out. These limits
        // make it give up after a fraction of a second, while the transaction is still open.
        quick.busyTimeoutMs = 200;
        quick.statementTimeoutMs = 400;
        std::unique_ptr<Database> other = place_.open(quick);
        PlanSets otherSets;
        PlanTables otherPlans(*other, otherSets);
        otherPlans.reopen_lists();
        {
            Transaction scope(*db_);
            // Holds the configuration in the version last seen, without storing an oscillator,
            // until the transaction ends.
            plans_->hold_configuration(sets_.plan_config.version());
            addProgram(QStringLiteral("SAT1"), QStringLiteral("001"));
            QVERIFY_THROWS_EXCEPTION(DbError, otherPlans.delete_plan(QStringLiteral("SAT1")));
            scope.commit();
        }
        QCOMPARE(plansNotWhole(*db_), QStringList());
        // The plan's own 000 and the 001 stored while the deletion was refused.
        QCOMPARE(countOf(*db_, QStringLiteral("programmi"), QStringLiteral("SAT1")), 2);
        // The lists are opened again, so that the second attempt starts from the present state of
        // the database.
        otherPlans.reopen_lists();
        otherPlans.delete_plan(QStringLiteral("SAT1"));
        QCOMPARE(plansNotWhole(*db_), QStringList());
        QCOMPARE(countOf(*db_, QStringLiteral("programmi"), QStringLiteral("SAT1")), 0);
        QCOMPARE(countOf(*db_, QStringLiteral("gruppo"), QStringLiteral("SAT1")), 0);
    }

    // The Plan Setup list is "OFF", "ON", the Real Time list "ON", "OFF"; both LNB lists are
    // "OFF", "13V", "18V". -1: no entry.
    void toneAndLnbIndexes_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("setup");
        QTest::addColumn<int>("realtime");
        QTest::addColumn<int>("lnb");
        // Stored 0 is "OFF": the first entry in Plan Setup, the second in Real Time, and the first
        // in the LNB lists.
        QTest::newRow("0") << 0 << 0 << 1 << 0;
        QTest::newRow("1") << 1 << 1 << 0 << 1;
        // 2 has a meaning only for the LNB supply, "18V"; the tone lists have two entries, so both
        // give -1.
        QTest::newRow("2") << 2 << -1 << -1 << 2;
        QTest::newRow("3") << 3 << -1 << -1 << -1;
        QTest::newRow("-1") << -1 << -1 << -1 << -1;
    }
    void toneAndLnbIndexes()
    {
        QFETCH(int, stored);
        QFETCH(int, setup);
        QFETCH(int, realtime);
        QFETCH(int, lnb);
        QCOMPARE(setup_tone_index(stored), setup);
        QCOMPARE(realtime_tone_index(stored), realtime);
        QCOMPARE(lnb_index(stored), lnb);
        // The way back is tried only where there is an entry. Stored 1 gives index 0 in Real Time,
        // and index 0 there must give 1 again.
        if (setup >= 0)
            QCOMPARE(k22_of_setup_index(setup), stored);
        if (realtime >= 0)
            QCOMPARE(k22_of_realtime_index(realtime), stored);
        if (lnb >= 0)
            QCOMPARE(lnb_volt_of_index(lnb), stored);
    }

    void programRecordRoundTrip()
    {
        // Many of the values differ from those a new program gets, such as false for loc_osc and 5
        // for diseqc_cmd, so a field that write_program() left out would show as a default.
        ProgramRecord p;
        p.nome = QStringLiteral("DEFAULT");
        p.pg_num = QStringLiteral("007");
        p.frequenza = QStringLiteral("11747");
        p.loc_osc = false;
        p.loc_osc0 = 2;
        p.sat_ad = 1;
        p.qpsk_symbolrate = QStringLiteral("27500");
        p.satchbw = 24;
        p.lnb_volt = 2;
        p.K22 = 1;
        p.diseqc_cmd = 5;
        p.diseqc_cmd2 = 73;
        p.logger_pos = QStringLiteral("05");
        p.logger_state = 1;
        p.monitor_state = 0;
        p.lev_min = QStringLiteral("40");
        p.lev_max = QStringLiteral("90");
        p.noise_min = QStringLiteral("6");
        p.noise_max = QStringLiteral("99");
        p.chber_min = QStringLiteral("1E-8");
        p.chber_max = QStringLiteral("2E-4");
        p.mer_min = QStringLiteral("5");
        p.mer_max = QStringLiteral("30");
        RecordSet &programs = sets_.plan_programs;
        // write_program() only fills in fields: edit() has to open the record before it and
        // update() has to store it after.
        programs.edit();
        write_program(programs, p);
        programs.update();

        // Read through a new set, so the values come from the database and not from the record
        // just edited.
        RecordSet fresh = db_->openFiltered(QStringLiteral("programmi"), nome, QStringLiteral("DEFAULT"));
        QCOMPARE(read_program(fresh), p);
        QCOMPARE(fresh.field(QStringLiteral("K22")), QVariant(1));
        QCOMPARE(fresh.field(QStringLiteral("loc_osc")), QVariant(false));
        QCOMPARE(fresh.field(QStringLiteral("logger_pos")).toString(), QStringLiteral("05"));

        // Four different values, so that two oscillators exchanged on the way would be noticed;
        // 5150 is the third and has to end up in loc_osc3.
        PlanConfig c{QStringLiteral("DEFAULT"), {9750, 10600, 5150, 11300}};
        RecordSet &config = sets_.plan_config;
        config.edit();
        write_config(config, c);
        config.update();
        RecordSet freshConfig =
            db_->openFiltered(QStringLiteral("configurazione"), nome, QStringLiteral("DEFAULT"));
        QCOMPARE(read_config(freshConfig), c);
        QCOMPARE(freshConfig.field(QStringLiteral("loc_osc3")).toDouble(), 5150.0);
    }

    void fieldWithoutValueIsAReadFailure()
    {
        RecordSet &programs = sets_.plan_programs;
        programs.edit();
        // A QVariant without a value stores a missing value, which is not the same as 0: reading
        // it must fail instead of giving a voltage of 0.
        programs.setField(QStringLiteral("lnb_volt"), QVariant());
        programs.update();
        QVERIFY_THROWS_EXCEPTION(DbError, read_program(programs));
        QVERIFY_THROWS_EXCEPTION(DbError, read_int(programs, field::lnb_volt));
        // The failure belongs to the one field; the others of the same record can still be read
        // one by one.
        QCOMPARE(read_text(programs, field::pg_num), QStringLiteral("000"));
        QCOMPARE(read_int(programs, field::diseqc_cmd), 73);
        // Oscillators are numbered 0 to 3 here, so 4 has no field.
        QVERIFY_THROWS_EXCEPTION(DbError, oscillator_field(4));
    }

    void failuresPropagateAsDbError()
    {
        QVERIFY_THROWS_EXCEPTION(DbError, plans_->store_oscillator(4, 9750));
        QVERIFY_THROWS_EXCEPTION(DbError, plans_->store_oscillator(-1, 9750));

        // A plan that doesn't exist opens with an empty configuration set, and the store must
        // report this instead of writing nothing in silence.
        plans_->open_plan(QStringLiteral("NO PLAN")); // no configuration record to write
        QVERIFY_THROWS_EXCEPTION(DbError, plans_->store_oscillator(0, 9750));

        // Sets never opened, as before the first reopen_lists(). Both calls must fail, and the
        // count at the end shows that create_plan() added no plan before it did.
        PlanSets unopened;
        PlanTables early(*db_, unopened);
        QVERIFY_THROWS_EXCEPTION(DbError, early.find_plan(QStringLiteral("DEFAULT")));
        QVERIFY_THROWS_EXCEPTION(DbError, early.create_plan(QStringLiteral("SAT1")));
        QCOMPARE(db_->openTable(QStringLiteral("gruppo")).recordCount(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_plan_tables)
#include "tst_plan_tables.moc"
