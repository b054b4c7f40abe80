// The Plan Setup window's writes survive a kill -9 at any moment: a child process drives the
// real window (offscreen, the link down) through stores, new programs, program deletions, the
// store that opens a transfer, and plan creations and deletions, over and over, and is killed
// at a random moment, 40 times on one database file (some runs start without the file). After
// every kill the file opens without a word, passes SQLite's integrity check, every plan is whole
// (its gruppo record, at least one program, exactly one configuration, nothing of a plan that
// is gone), and every program of the plan the child edits holds the values of one store: each
// store stamps its program's fields and the program's own oscillator with one number, so a
// record of two stores, or an oscillator written without its program, shows.
//
// Run with "--child-stores FILE RUN" the program is that child.

#include "db/db_schema.h"
#include "db/dbengine.h"
#include "fixtures/db_checks.h"
#include "fixtures/kill_loop.h"
#include "fixtures/scripted_rig.h"
#include "link/formats.h"
#include "plans/program_record.h"
#include "plansetup/program_set.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace zt7;
using namespace zt7::test;

namespace {

const QString nome = QStringLiteral("nome");
const QString edited = QStringLiteral("CRASH"); // the plan the child edits
constexpr int programSlots = 4;                 // programs 000 .. 003, program n on oscillator n
constexpr int stamps = 50;                      // 0 .. 49, the diseqc_cmd2 of each store

// A store of stamp k for program n: on oscillator n, edited to 9750 + k, the frequency
// 10750 + k inside its band, and the other stamped fields.
void fillFields(program_set &w, int n, int k)
{
    w.ol_opt[1]->click();
    w.ol_optval->setListIndex(n);
    w.ol_optval->setEditText(QString::number(9750 + k));
    w.sat_freq_txt->setText(QString::number(10750 + k));
    w.srqpsk_txt->setText(QString::number(20000 + k));
    w.diseqc_cmd2->setListIndex(k);
    w.lev_maxtxt->setText(QString::number(60 + k));
    w.cn_maxtxt->setText(QString::number(40 + k));
}

QList<int> numbersOnFile(Database &db)
{
    QList<int> out;
    RecordSet set = db.openFiltered(QStringLiteral("programmi"), nome, edited);
    for (set.moveFirst(); !set.eof(); set.moveNext())
        out << int(text_value(read_text(set, field::pg_num)));
    return out;
}

// Its arguments: the database file and the number of the run.
int childStores(const QStringList &arguments)
{
    const QString path = arguments.value(0);
    const int run = arguments.value(1).toInt();
    // In Italian, the context's own default; the link down: the stores need no instrument.
    ScriptedRig rig(Language::Italian);
    try {
        rig.openDatabase(path);
    } catch (const DbError &e) {
        std::fprintf(stderr, "child: %s\n", e.what());
        return 2;
    }
    Database &db = *rig.db;
    QueuedDialogs &dialogs = rig.dialogs;
    const auto fault = [&](const char *what) {
        std::fprintf(stderr, "child run %d: %s %s\n", run, what, qPrintable(dialogs.unexpectedText()));
        return 3;
    };

    program_set w(rig.app);
    openLikeTheFrame(w);
    // Opens the edited plan, creating it on the first run.
    dialogs.queueInput(edited);
    w.barracomando->click("new");
    if (w.opened_plan() != edited)
        return fault("the edited plan did not open");
    tellParent("ready");

    for (int i = 0;; ++i) {
        const int k = (run * 13 + i) % stamps;
        const QList<int> numbers = numbersOnFile(db);
        int missing = -1;
        for (int n = 0; n < programSlots && missing < 0; ++n) {
            if (!numbers.contains(n))
                missing = n;
        }
        if (missing >= 0) {
            fillFields(w, missing, k);
            w.prog_num->setText(QString::number(missing));
            w.barracomando->click("store_new");
            tellParent("added");
        } else if (i % 7 == 3) {
            dialogs.queueMessage(MsgResult::Ok);
            w.barracomando->click("programma_delete");
            tellParent("program deleted");
        } else if (i % 11 == 5) {
            const QString extra = QStringLiteral("X%1_%2").arg(run).arg(i);
            dialogs.queueInput(extra);
            w.barracomando->click("new");
            tellParent("plan created");
            dialogs.queueMessage(MsgResult::Ok);
            w.barracomando->click("delete");
            tellParent("plan deleted");
            dialogs.queueInput(edited);
            w.barracomando->click("new");
            if (w.opened_plan() != edited)
                return fault("the edited plan did not open again");
        } else {
            const QString shown = w.prog_num->text();
            const int n = int(text_value(shown));
            if (n < 0 || n >= programSlots)
                return fault("a program of no slot is shown");
            fillFields(w, n, k);
            if (i % 5 == 0) {
                dialogs.queueMessage(MsgResult::No); // the transfer's question: its store is done
                w.barracomando->click("accoda");
            } else {
                w.barracomando->click("store");
            }
            tellParent("stored");
            w.barracomando->click("next_prog");
            if (w.prog_num->text() == shown)
                w.crea_records(); // past the last: back to the first
        }
        if (dialogs.unexpected() || dialogs.unusedAnswers() != 0)
            return fault("a question no step expected");
    }
}

// What is not whole, one line per fault; empty when all is. stamped counts the programs of the
// edited plan that hold a store of the loop.
QStringList faultsOnFile(Database &db, int &stamped)
{
    QStringList faults = plansNotWhole(db);
    const QStringList plans = column(db.openTable(QStringLiteral("gruppo")), nome);
    if (!plans.contains(edited))
        return faults;

    RecordSet configSet = db.openFiltered(QStringLiteral("configurazione"), nome, edited);
    const PlanConfig config = read_config(configSet);
    QList<int> seen;
    RecordSet set = db.openFiltered(QStringLiteral("programmi"), nome, edited);
    for (set.moveFirst(); !set.eof(); set.moveNext()) {
        const ProgramRecord p = read_program(set);
        const int n = int(text_value(p.pg_num));
        if (seen.contains(n))
            faults << QStringLiteral("program %1 twice").arg(p.pg_num);
        seen << n;
        if (p.loc_osc)
            continue; // the plan's first program as created, not stored by the loop yet
        ++stamped;
        const int k = p.diseqc_cmd2;
        const QString got = QStringLiteral("%1 osc %2 freq %3 sr %4 lev %5 cn %6 lo %7")
                                .arg(p.pg_num)
                                .arg(p.loc_osc0)
                                .arg(p.frequenza, p.qpsk_symbolrate, p.lev_max, p.noise_max)
                                .arg(n >= 0 && n < programSlots ? config.loc_osc[size_t(n)] : -1);
        if (k < 0 || k >= stamps || p.loc_osc0 != n || n < 0 || n >= programSlots ||
            text_value(p.frequenza) != 10750 + k || text_value(p.qpsk_symbolrate) != 20000 + k ||
            text_value(p.lev_max) != 60 + k || text_value(p.noise_max) != 40 + k ||
            config.loc_osc[size_t(n)] != 9750 + k) {
            faults << QStringLiteral("program of no single store (stamp %1): %2").arg(k).arg(got);
        }
    }
    return faults;
}

} // namespace

class tst_crash_program_set : public QObject
{
    Q_OBJECT

private slots:
    void storesStayWholeAcrossKills()
    {
        // Opening the file after a kill says nothing: a warning would be a fault.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        constexpr int runs = 40;
        KillLoop loop;
        QVERIFY2(loop.ready(), qPrintable(loop.error()));
        const QString path = loop.filePath(QString::fromLatin1(databaseFileName));

        int hotJournals = 0;
        int operationsSeen = 0;
        int stampedSeen = 0;
        for (int run = 0; run < runs; ++run) {
            const bool fresh = run % 10 == 0;
            if (fresh)
                removeDatabaseFiles(path);
            KilledChild child({QStringLiteral("--child-stores"), path, QString::number(run)}, loop);
            QVERIFY(child.start());

            // The moment of the kill is the point of the test, so it is drawn at random: on a
            // fresh file while the child may still be creating the database and the plan,
            // otherwise some time after its window is open, while it stores and deletes.
            if (!fresh)
                QVERIFY2(child.readsLine("ready"), "the child did not open its window on the plan");
            QVERIFY2(child.runsFor(loop.draw(fresh ? 120 : 60)), "the child stopped by itself");
            QVERIFY(child.kill());
            operationsSeen += int(child.readAll().count('\n'));
            if (hotJournal(path))
                ++hotJournals;
            if (!QFileInfo::exists(path))
                continue; // killed before the file was made

            int stamped = 0;
            const QStringList faults =
                faultsAfterKill(path, [&stamped](Database &db) { return faultsOnFile(db, stamped); });
            QVERIFY2(faults.isEmpty(),
                     qPrintable(QStringLiteral("run %1: %2").arg(run).arg(faults.join("; "))));
            stampedSeen += stamped;
        }
        qInfo("kill9_runs=%d hot_journals=%d operations_done=%d stamped_programs_checked=%d", runs,
              hotJournals, operationsSeen, stampedSeen);
        // Kills that all fell between transactions, or a loop that stored nothing, would prove
        // nothing.
        QVERIFY2(hotJournals > 0, "no kill fell inside a transaction");
        QVERIFY2(stampedSeen > 0, "no stored program was ever checked");
    }
};

int main(int argc, char **argv)
{
    return killLoopMain<tst_crash_program_set>(argc, argv, "--child-stores", ChildApp::Widgets, childStores);
}

#include "tst_crash_program_set.moc"
