// The Plan Setup window: its lists and tooltips, the field rules through its handlers (the
// traps among them), the editor's checks and what a store writes, creating and deleting plans
// and programs, and the plan sets it shares with the Real Time window.

#include "core/own_messages.h"
#include "fixtures/db_checks.h"
#include "fixtures/plan_setup_rig.h"
#include "fixtures/realtime_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace zt7;
using namespace zt7::test;

namespace {

// The usual plan of the tests. Its logger positions 01, 02 and 07 leave a gap on purpose, so that
// "highest plus one" (08) differs from "first free" (03). Several tests also rely on its first two
// oscillators being 9750 and 10600.
PlanOnFile threePrograms()
{
    ProgramRecord a = startProgram("SAT", "001");
    a.logger_pos = "01";
    ProgramRecord b = startProgram("SAT", "002");
    b.logger_pos = "02";
    ProgramRecord c = startProgram("SAT", "003");
    c.logger_pos = "07";
    return {"SAT", {9750, 10600, 10000, 10000}, {a, b, c}};
}

// A second plan to move to. Its program number 050 and its four equal oscillators make it easy to
// tell from SAT when a test checks which plan is shown or written.
PlanOnFile otherPlan()
{
    return {"OTHER", {10000, 10000, 10000, 10000}, {startProgram("OTHER", "050")}};
}

// The dialogs are answered from a queue. The check fails if the window asked something no answer
// was queued for, and also if a queued answer was never used, which means an expected message did
// not appear.
bool noQuestionLeft(const RealtimeFixture &f)
{
    return !f.dialogs.unexpected() && f.dialogs.unusedAnswers() == 0;
}

// From now on the file refuses one kind of write with this reason, as a failing medium would,
// through a connection of its own (the window's connection sees the trigger at its next write).
const char *const refusal = "the medium refused the write";

} // namespace

// Each test builds its own fixture, puts its plans on file and only then opens the window. The
// order counts, because the window shows the plans it finds when it opens. No test depends on what
// another one stored.
class TstProgramSet : public QObject
{
    Q_OBJECT

private slots:
    void listsAndHiddenControls();
    void italianTooltips();
    void fieldRulesOnEnter_data();
    void fieldRulesOnEnter();
    void leavingRulesOnlyWithinWindow();
    void oscillatorEnterStoresWithoutFifthEntry();
    void oscillatorEnterProgramRefusedSaysWhatWasWritten_data();
    void oscillatorEnterProgramRefusedSaysWhatWasWritten();
    void listsDropKeysLoggerPositionStores();
    void showsFrequencyOfOwnOscillator();

    void addRefusesExistingNumber();
    void newProgramsNumberLoggerPositions();
    void newProgramBelongsToOpenedPlan();
    void updateChecks_data();
    void updateChecks();
    void levelMinimumNotNumberWritesNothing_data();
    void levelMinimumNotNumberWritesNothing();
    void databaseRefusalWritesNothing_data();
    void databaseRefusalWritesNothing();
    void halfShownProgramStoresOnItsOwnRecord();
    void planWithoutProgramsGetsOne();

    void newPlanName();
    void newPlanExistingOpensIt();
    void deletionsAskAndCascade();
    void emptyProgramTableStartsTest();

    void sharedSetsPutBack();
    void sharedSetsRefusedDuringRun();
};

void TstProgramSet::listsAndHiddenControls()
{
    RealtimeFixture f;
    PlanSetupRig::replacePlans(f, {threePrograms()});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    QCOMPARE(w.windowTitle(), QStringLiteral("Plan Setup"));
    // The entries are the numbers 0 to 41, so the index equals the position. Other tests pick
    // position 8 or 41 by index for this reason.
    QCOMPARE(w.logger_pos->count(), 42);
    QCOMPARE(w.logger_pos->itemText(0), QStringLiteral("0"));
    QCOMPARE(w.logger_pos->itemText(41), QStringLiteral("41"));
    QCOMPARE(w.diseqc_cmd->count(), 74);
    QCOMPARE(w.diseqc_cmd2->count(), 74);
    QCOMPARE(w.diseqc_cmd->itemText(53), QStringLiteral("Po 1-V-l LO"));
    QCOMPARE(w.ol_optval->count(), 4);
    QCOMPARE(w.barracomando->count(), 17);
    QCOMPARE(w.barracomando->key(13), QStringLiteral("accoda"));
    // The bar's keys are counted from 1: with 17 buttons the last key is key(17), not key(16).
    QCOMPARE(w.barracomando->key(17), QStringLiteral("monitor"));
    // isVisible() is false for every child of a window that is not shown, so without this call the
    // checks for hidden controls would pass whatever their state.
    w.show();
    QVERIFY(!w.diseqc_cmd2->isVisible());
    QVERIFY(!w.Label38->isVisible());
    QVERIFY(!w.monitor_opt->isVisible());
    // The monitor button is a toggle: the first click shows the monitor option and the second
    // hides it. The second DiSEqC list stays hidden through both.
    w.barracomando->click("monitor");
    QVERIFY(w.monitor_opt->isVisible());
    w.barracomando->click("monitor");
    QVERIFY(!w.monitor_opt->isVisible());
    QVERIFY(!w.diseqc_cmd2->isVisible());
}

// Not all texts follow the language. The satellite options keep their English tooltip and the
// accessible name stays English, so a change that translates everything would fail here.
void TstProgramSet::italianTooltips()
{
    RealtimeFixture f(Language::Italian);
    PlanSetupRig::replacePlans(f, {threePrograms()});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    QCOMPARE(w.grp_name->toolTip(), QStringLiteral("Nome del gruppo di programmi"));
    QCOMPARE(w.sat_opt->toolTip(), QStringLiteral("Satellite options"));
    QCOMPARE(w.barracomando->tooltip(14),
             QStringLiteral("Disabilita i programmi ed aggiunge il nuovo piano"));
    QCOMPARE(w.grp_name->accessibleName(), QStringLiteral("Program's Group name"));
}

// The rows cover the rules that run on Enter. Out-of-range values go to the nearest bound, and an
// empty box is treated like a value that is too low.
void TstProgramSet::fieldRulesOnEnter_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("oscillator"); // the second option, on the list's first entry (9750)
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Without an oscillator the frequency is a first IF, held to 920..2150.
    QTest::newRow("empty frequency takes the low bound") << "sat_freq_txt" << false << ""
                                                         << "920";
    QTest::newRow("frequency above first IF") << "sat_freq_txt" << false << "3000"
                                              << "2150";
    // With an oscillator the range moves up by its value: 9750 + 2150 = 11900 is the top, so 12000
    // comes down to it.
    QTest::newRow("frequency on 9750") << "sat_freq_txt" << true << "12000"
                                       << "11900";
    QTest::newRow("symbol rate") << "srqpsk_txt" << false << "100"
                                 << "1500";
    // The result depends on the way out of the box: Enter turns 0 into 01, while leaving the box
    // turns it into 36, as leavingRulesOnlyWithinWindow() shows.
    QTest::newRow("bandwidth 0 on Enter") << "chbw_txt" << false << "0"
                                          << "01";
}

void TstProgramSet::fieldRulesOnEnter()
{
    QFETCH(QString, box);
    QFETCH(bool, oscillator);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    RealtimeFixture f;
    PlanSetupRig::replacePlans(f, {threePrograms()});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    // The click has to come before the text is typed, because the choice between first IF and
    // oscillator decides which range the frequency is checked against.
    if (oscillator)
        w.ol_opt[1]->click();
    // A name other than the first two falls through to the bandwidth box, so a row for a further
    // box needs a branch here as well.
    TextBox *target = box == "sat_freq_txt" ? w.sat_freq_txt
                      : box == "srqpsk_txt" ? w.srqpsk_txt
                                            : w.chbw_txt;
    target->setText(typed);
    QTest::keyClick(target, Qt::Key_Return);
    QCOMPARE(target->text(), shown);
}

// The bandwidth rule on leaving must run when the focus moves inside the window and not when a
// dialog takes it. Otherwise a message box would change the very text the operator is being told
// about.
void TstProgramSet::leavingRulesOnlyWithinWindow()
{
    RealtimeFixture f;
    PlanSetupRig::replacePlans(f, {threePrograms()});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    w.show();
    // Focus events are delivered to the active window, so the test waits for the activation.
    // Without the wait the focus changes below might not happen and the rule would seem not to
    // run.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));

    w.chbw_txt->setFocus();
    w.chbw_txt->setText("0");
    // Another window (a dialog) takes the focus: the box keeps what was typed.
    QWidget other;
    auto *otherBox = new QLineEdit(&other);
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    otherBox->setFocus();
    QCOMPARE(w.chbw_txt->text(), QStringLiteral("0"));
    other.hide();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Coming back to the box must not run the rule either: the 0 is still there for the operator
    // to finish.
    w.chbw_txt->setFocus();
    QCOMPARE(w.chbw_txt->text(), QStringLiteral("0"));
    // The focus moves to another control of the window: the leaving rule runs.
    w.prog_num->setFocus();
    // 36 is the leaving rule's value for 0; Enter would have given 01. So the text also shows
    // which of the two rules ran.
    QCOMPARE(w.chbw_txt->text(), QStringLiteral("36"));
}

// Enter in the editable oscillator list corrects the value, writes it to the plan's configuration
// and then updates the program. 2000 is too low and becomes 3070.
void TstProgramSet::oscillatorEnterStoresWithoutFifthEntry()
{
    RealtimeFixture f;
    PlanSetupRig::replacePlans(f, {threePrograms()});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    w.ol_opt[1]->click();
    w.ol_optval->setListIndex(1);
    w.ol_optval->setEditText("2000");
    QTest::keyClick(w.ol_optval, Qt::Key_Return);
    // An editable combo box normally adds the typed text as a new entry on Enter. Here the chosen
    // entry must be replaced, because a plan has exactly four oscillators and the index says which
    // one is meant.
    QCOMPARE(w.ol_optval->count(), 4);
    QCOMPARE(w.ol_optval->itemText(1), QStringLiteral("3070"));
    // The other three values are compared too, so a write to the wrong oscillator shows up.
    QCOMPARE(PlanSetupRig::configOf(f, "SAT").loc_osc, (std::array<double, 4>{9750, 3070, 10000, 10000}));
    // The program was updated onto the oscillator too.
    QCOMPARE(PlanSetupRig::programsOf(f, "SAT").at(0).loc_osc0, 1);

    // Letters are not stored as 0: the rule's 3070 is.
    w.ol_optval->setListIndex(2);
    w.ol_optval->setEditText("abc");
    QTest::keyClick(w.ol_optval, Qt::Key_Return);
    QCOMPARE(PlanSetupRig::configOf(f, "SAT").loc_osc[2], 3070.0);
    QVERIFY(noQuestionLeft(f));
}

// Enter in the oscillator list writes the oscillator on its own before the program is
// updated: when the program is then refused, the message says the oscillator was written.
void TstProgramSet::oscillatorEnterProgramRefusedSaysWhatWasWritten_data()
{
    QTest::addColumn<QString>("levelMinimum");
    QTest::addColumn<QString>("failing"); // a write the file refuses, or none
    // The letter O stands in place of a zero. The refusal comes from the limit rules, so the
    // database never gets to see the program.
    QTest::newRow("level limit not a number") << "2O"
                                              << "";
    // Here the limits are valid and the file itself refuses the update of the program table, after
    // the oscillator has gone through.
    QTest::newRow("program write refused") << "20"
                                           << "BEFORE UPDATE ON programmi";
}

void TstProgramSet::oscillatorEnterProgramRefusedSaysWhatWasWritten()
{
    QFETCH(QString, levelMinimum);
    QFETCH(QString, failing);
    RealtimeFixture f;
    PlanSetupRig::replacePlans(f, {threePrograms()});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    // Taken before anything is typed, so that the comparison at the end covers the whole plan and
    // not just the program shown.
    const QVector<ProgramRecord> programsBefore = PlanSetupRig::programsOf(f, "SAT");
    w.cmdlev_Click(1); // dBmV: the text itself reaches the rule that needs a number
    w.lev_mintxt->setText(levelMinimum);
    // 50 lies inside the dBmV range and above the minimum of 20, so in the second row no limit
    // rule gets in the way and the refusal can come from the file alone.
    w.lev_maxtxt->setText("50");
    w.ol_opt[1]->click();
    w.ol_optval->setListIndex(1);
    w.ol_optval->setEditText("10700");
    // The refusal is set up after the plans are on file. Earlier, it could have hit the
    // preparation of the test and not the write it is about.
    if (!failing.isEmpty())
        failWrites(f.db->filePath(), failing, QLatin1String(refusal));
    f.dialogs.queueMessage(MsgResult::Ok);
    QTest::keyClick(w.ol_optval, Qt::Key_Return);

    const QVector<QueuedDialogs::Question> told = f.dialogs.messages();
    QCOMPARE(told.size(), 1);
    const QString reason = failing.isEmpty()
                               ? QStringLiteral("the minimum level limit \"2O\" is not a number.")
                               : QString::fromLatin1(refusal);
    // The message counts oscillators from 1, so list index 1 is "Oscillator 2".
    QVERIFY2(
        told[0].text.startsWith(QStringLiteral("Oscillator 2 was written as 10700 MHz; the program was not "
                                               "stored: ")),
        qPrintable(told[0].text));
    QVERIFY2(told[0].text.contains(reason), qPrintable(told[0].text));
    // The wording used when a whole store is undone would be untrue here, because the oscillator
    // is already on file.
    QVERIFY2(!told[0].text.contains(QLatin1String("nothing was written")), qPrintable(told[0].text));
    // The configuration keeps 10700 while the programs are unchanged. This differs from the store
    // buttons, where a refusal undoes the oscillator too; see databaseRefusalWritesNothing().
    QCOMPARE(PlanSetupRig::configOf(f, "SAT").loc_osc, (std::array<double, 4>{9750, 10700, 10000, 10000}));
    QCOMPARE(PlanSetupRig::programsOf(f, "SAT"), programsBefore);
    QVERIFY(noQuestionLeft(f));
}

void TstProgramSet::listsDropKeysLoggerPositionStores()
{
    RealtimeFixture f;
    PlanSetupRig::replacePlans(f, {threePrograms()});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    w.lnb_state->setListIndex(1);
    // A combo box would normally use a typed letter to jump to a matching entry. The window drops
    // the key, so the chosen entry stays, and in this list the key stores nothing.
    QTest::keyClick(w.lnb_state, Qt::Key_O);
    QCOMPARE(w.lnb_state->currentIndex(), 1);
    QCOMPARE(PlanSetupRig::programsOf(f, "SAT").at(0).lnb_volt, 0); // nothing stored

    // An arrow, Tab or a modifier alone is no typed character: nothing is stored.
    w.logger_pos->setListIndex(8);
    QTest::keyClick(w.logger_pos, Qt::Key_Shift);
    QTest::keyClick(w.logger_pos, Qt::Key_Tab);
    QCOMPARE(PlanSetupRig::programsOf(f, "SAT").at(0).logger_pos, QStringLiteral("01"));
    QCOMPARE(PlanSetupRig::programsOf(f, "SAT").at(0).lnb_volt, 0);
    // A character stores, the position chosen as "8" with two digits; the key itself is dropped.
    QTest::keyClick(w.logger_pos, Qt::Key_X);
    const ProgramRecord stored = PlanSetupRig::programsOf(f, "SAT").at(0);
    QCOMPARE(stored.logger_pos, QStringLiteral("08"));
    // The key stores the whole program and not only the position: the supply chosen further up,
    // which had not been written until now, goes with it.
    QCOMPARE(stored.lnb_volt, 1);
    // After the store the list shows the position as it is on file, with two digits, although its
    // entry reads "8".
    QCOMPARE(w.logger_pos->currentText(), QStringLiteral("08"));
    QVERIFY(noQuestionLeft(f));
}

// The frequency may be checked only after the program's own oscillator is set. 12000 fits 10600
// but not 9750, whose top is 11900, so with the plan's first oscillator still in place the box
// would show 11900.
void TstProgramSet::showsFrequencyOfOwnOscillator()
{
    RealtimeFixture f;
    ProgramRecord p = startProgram("HIGH", "001");
    p.loc_osc = false;
    p.loc_osc0 = 1; // 10600: 11520 .. 12750
    p.frequenza = "12000";
    PlanSetupRig::replacePlans(f, {{"HIGH", {9750, 10600, 10000, 10000}, {p}}});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    QCOMPARE(w.sat_freq_txt->text(), QStringLiteral("12000"));
    QCOMPARE(w.lo_index, 1);
    QVERIFY(w.ol_optval->isEnabled());
}

// Enter in the number box adds a program. The typed 2 is first made into 002, which the plan
// already has, so the window beeps, explains and adds nothing.
void TstProgramSet::addRefusesExistingNumber()
{
    RealtimeFixture f;
    PlanSetupRig::replacePlans(f, {threePrograms()});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    w.prog_num->setText("2");
    f.dialogs.queueMessage(MsgResult::Ok);
    QTest::keyClick(w.prog_num, Qt::Key_Return);
    QCOMPARE(f.dialogs.messages().at(0).text,
             QStringLiteral("The Programme in the data base already exist."));
    QCOMPARE(f.dialogs.messages().at(0).title, QStringLiteral("Error"));
    QCOMPARE(f.dialogs.beeps(), 2);
    QCOMPARE(PlanSetupRig::programsOf(f, "SAT").size(), 3);
    // After the refusal the window does not go back to 001, the program it showed before, but to
    // the last one of the plan.
    QCOMPARE(w.prog_num->text(), QStringLiteral("003")); // the plan's last program is shown
    QVERIFY(noQuestionLeft(f));
}

void TstProgramSet::newProgramsNumberLoggerPositions()
{
    RealtimeFixture f;
    PlanSetupRig::replacePlans(f, {threePrograms()});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    // These two choices must not reach the new program: it is stored with DiSEqC command 73 and
    // logger state 1, whatever the window shows.
    w.diseqc_cmd->setListIndex(5);
    w.logger_state->setValue(0);
    w.prog_num->setText("9");
    w.barracomando->click("store_new");
    QVector<ProgramRecord> stored = PlanSetupRig::programsOf(f, "SAT");
    QCOMPARE(stored.size(), 4);
    QCOMPARE(stored[3].pg_num, QStringLiteral("009"));
    // The highest position in the plan is 07, so the new program gets 08 and the gap from 03 to 06
    // stays free.
    QCOMPARE(stored[3].logger_pos, QStringLiteral("08"));
    QCOMPARE(stored[3].logger_state, 1);
    QCOMPARE(stored[3].diseqc_cmd, 73);
    QCOMPARE(w.prog_num->text(), QStringLiteral("009"));

    // Past 41: no position, still stored.
    w.logger_pos->setListIndex(41);
    QTest::keyClick(w.logger_pos, Qt::Key_A);
    QCOMPARE(PlanSetupRig::programsOf(f, "SAT")[3].logger_pos, QStringLiteral("41"));
    w.prog_num->setText("10");
    w.barracomando->click("store_new");
    stored = PlanSetupRig::programsOf(f, "SAT");
    QCOMPARE(stored.size(), 5);
    QCOMPARE(stored[4].pg_num, QStringLiteral("010"));
    // With 41 taken there is no next position. The program is added all the same, with an empty
    // text and an active state, and a later transfer sends no logger command for such a record.
    QCOMPARE(stored[4].logger_pos, QStringLiteral(""));
    QCOMPARE(stored[4].logger_state, 1);
    // And it can be shown again.
    w.barracomando->click("previous_prog");
    w.barracomando->click("next_prog");
    QCOMPARE(w.prog_num->text(), QStringLiteral("010"));
    QVERIFY(noQuestionLeft(f));
}

// A new program takes its plan from the plan that is open, not from the name box. Text typed there
// without opening a plan must neither redirect the program nor create a plan.
void TstProgramSet::newProgramBelongsToOpenedPlan()
{
    RealtimeFixture f;
    PlanSetupRig::replacePlans(f, {threePrograms(), otherPlan()});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    w.grp_name->setText("NOWHERE"); // typed, never opened
    w.prog_num->setText("20");
    w.barracomando->click("store_new");
    QCOMPARE(PlanSetupRig::programsOf(f, "SAT").size(), 4);
    QCOMPARE(PlanSetupRig::programsOf(f, "SAT").at(3).nome, QStringLiteral("SAT"));
    QCOMPARE(PlanSetupRig::programsOf(f, "NOWHERE").size(), 0);
}

void TstProgramSet::updateChecks_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("position");
    // The value is the row of the program's message table whose text the window must show, or -1
    // when the store goes through without a message.
    QTest::addColumn<int>("row"); // -1: stored
    QTest::addColumn<QString>("storedNumber");
    QTest::newRow("another program's position") << "003"
                                                << "07" << 6 << "003";
    // The position is compared in its stored form, so the list's "7" clashes with the "07" of
    // program 004 just as the two-digit text does.
    QTest::newRow("another program's position chosen as 7") << "003"
                                                            << "7" << 6 << "003";
    // The number 002 belongs to the neighbour, so the update is refused and the record keeps 003.
    // The position is left empty so that it cannot be the reason.
    QTest::newRow("another program's number") << "002"
                                              << "" << 5 << "003";
    // The record is renumbered from 003 to 044. The row expects this to go through although
    // program 004 holds position 07, unlike the first row, where the number stays 003.
    QTest::newRow("a number no program has") << "044"
                                             << "07" << -1 << "044";
    // The position is held by the very program being updated, which must not count as a clash.
    QTest::newRow("own position") << "003"
                                  << "05" << -1 << "003";
}

void TstProgramSet::updateChecks()
{
    QFETCH(QString, number);
    QFETCH(QString, position);
    QFETCH(int, row);
    QFETCH(QString, storedNumber);
    RealtimeFixture f;
    ProgramRecord d = startProgram("SAT", "004");
    PlanOnFile plan = threePrograms();
    plan.programs[2].logger_pos = "05"; // program 003 on 05, 07 free ...
    d.logger_pos = "07";                // ... taken by program 004
    plan.programs << d;
    PlanSetupRig::replacePlans(f, {plan});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    // Two steps lead from 001 to 003, the record at index 2, which the checks at the end look at.
    w.barracomando->click("next_prog");
    w.barracomando->click("next_prog");
    QCOMPARE(w.prog_num->text(), QStringLiteral("003"));
    w.prog_num->setText(number);
    w.logger_pos->setEditText(position);
    // An answer is queued only for the rows that expect a message. One left over in the other rows
    // would fail noQuestionLeft().
    if (row >= 0)
        f.dialogs.queueMessage(MsgResult::Ok);
    w.barracomando->click("store");
    if (row >= 0) {
        QCOMPARE(f.dialogs.messages().size(), 1);
        QCOMPARE(f.dialogs.messages().at(0).text, f.app.messages.text(f.app.language, row));
        QCOMPARE(f.dialogs.beeps(), 2);
    }
    const QVector<ProgramRecord> stored = PlanSetupRig::programsOf(f, "SAT");
    // The record keeps its place in the file's order when it is renumbered: 044 is still at index
    // 2, ahead of 004.
    QCOMPARE(stored[2].pg_num, storedNumber);
    QCOMPARE(stored[1].pg_num, QStringLiteral("002"));
    // The plan's programs stay on the program shown.
    QCOMPARE(f.app.plans.plan_programs.field("pg_num").toString(), storedNumber);
    QVERIFY(noQuestionLeft(f));
}

void TstProgramSet::levelMinimumNotNumberWritesNothing_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("store") << "store";
    QTest::newRow("store_new") << "store_new";
}

// The limits must be checked before anything is written. If the check came later, the oscillator
// would be stored for a program that is then refused.
void TstProgramSet::levelMinimumNotNumberWritesNothing()
{
    QFETCH(QString, key);
    RealtimeFixture f;
    PlanSetupRig::replacePlans(f, {threePrograms()});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    w.cmdlev_Click(1); // dBmV: 0 is inside -40 .. 60, so the text itself reaches rule 3
    w.ol_opt[1]->click();
    w.ol_optval->setEditText("10600"); // the oscillator would be written first as the store goes
    w.lev_mintxt->setText("2O");
    // A symbol rate of 100 would be raised to 1500 by its own rule. The record must still hold
    // 27500 afterwards, which shows that no field of the refused program got through.
    w.srqpsk_txt->setText("100");
    if (key == "store_new")
        w.prog_num->setText("9");
    f.dialogs.queueMessage(MsgResult::Ok);
    w.barracomando->click(key);
    QCOMPARE(f.dialogs.messages().at(0).text,
             own_message("ps_level_min_not_number", Language::English).arg("2O"));
    QCOMPARE(PlanSetupRig::programsOf(f, "SAT").size(), 3);
    // The text to mend stays in its box, on the program the operator was writing.
    QCOMPARE(w.lev_mintxt->text(), QStringLiteral("2O"));
    // The number typed for a new program stays as well, in its three-digit form, so the operator
    // can correct the limit and press the same button again.
    QCOMPARE(w.prog_num->text(), key == "store" ? QStringLiteral("001") : QStringLiteral("009"));
    const ProgramRecord p = PlanSetupRig::programsOf(f, "SAT").at(0);
    QCOMPARE(p.lev_min, QStringLiteral("20"));
    QCOMPARE(p.qpsk_symbolrate, QStringLiteral("27500"));
    // The click on the second option was not stored either: the record is still on first IF.
    QCOMPARE(p.loc_osc, true);
    QCOMPARE(PlanSetupRig::configOf(f, "SAT").loc_osc[0], 9750.0);
    // This window is never shown, so isVisible() would be false in any case. isVisibleTo() tells
    // whether the control would appear if the window were shown.
    QVERIFY(w.monitor_opt->isVisibleTo(&w));
    QVERIFY(noQuestionLeft(f));
}

void TstProgramSet::databaseRefusalWritesNothing_data()
{
    QTest::addColumn<bool>("update");
    QTest::addColumn<QString>("failing");
    // The focus goes to the part that was refused: the program number for the program, the
    // oscillator list for the configuration.
    QTest::addColumn<QString>("box"); // the box that has the focus afterwards
    // The oscillator is written first, then the program: a refusal of either undoes both.
    QTest::newRow("update, program refused") << true << "BEFORE UPDATE ON programmi"
                                             << "prog_num";
    QTest::newRow("update, oscillator refused") << true << "BEFORE UPDATE ON configurazione"
                                                << "ol_optval";
    QTest::newRow("new, program refused") << false << "BEFORE INSERT ON programmi"
                                          << "prog_num";
    QTest::newRow("new, oscillator refused") << false << "BEFORE UPDATE ON configurazione"
                                             << "ol_optval";
}

// A store from the buttons is all or nothing: oscillator and program are written together or not
// at all. The test checks the file, the sets held in memory and the window, because after a
// refusal each could keep a different state.
void TstProgramSet::databaseRefusalWritesNothing()
{
    QFETCH(bool, update);
    QFETCH(QString, failing);
    QFETCH(QString, box);
    RealtimeFixture f;
    PlanSetupRig::replacePlans(f, {threePrograms()});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    // The check on the focus at the end needs a window that is shown and active.
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.barracomando->click("next_prog");
    QCOMPARE(w.prog_num->text(), QStringLiteral("002"));
    // Programs and configuration are both recorded before the edits. The oscillator write comes
    // first, so the configuration is where a half-done store would show.
    const QVector<ProgramRecord> programsBefore = PlanSetupRig::programsOf(f, "SAT");
    const PlanConfig configBefore = PlanSetupRig::configOf(f, "SAT");

    // The program moves onto the first oscillator, edited to 10700, with other limits.
    w.ol_opt[1]->click();
    // Entry 0 is edited from 9750 to 10700, so the store has a changed oscillator to write and the
    // trigger on the configuration table is reached.
    w.ol_optval->setListIndex(0);
    w.ol_optval->setEditText("10700");
    // The focus is put in each box before its text is set, as when an operator types. It ends up
    // in the noise minimum, so the focus expected at the end can only come from the window's
    // handling of the refusal.
    w.lev_maxtxt->setFocus();
    w.lev_maxtxt->setText("100");
    w.cn_mintxt->setFocus();
    w.cn_mintxt->setText("5");
    if (!update)
        w.prog_num->setText("9");
    // The refusal is installed after the snapshots and just before the click, so it meets the
    // store and nothing else.
    failWrites(f.db->filePath(), failing, QLatin1String(refusal));
    f.dialogs.queueMessage(MsgResult::Ok);
    w.barracomando->click(update ? "store" : "store_new");

    const QVector<QueuedDialogs::Question> told = f.dialogs.messages();
    QCOMPARE(told.size(), 1);
    QVERIFY2(told[0].text.startsWith(QStringLiteral("The program was not stored, nothing was written: ")),
             qPrintable(told[0].text));
    QVERIFY2(told[0].text.contains(QLatin1String(refusal)), qPrintable(told[0].text));
    QCOMPARE(PlanSetupRig::programsOf(f, "SAT"), programsBefore);
    QCOMPARE(PlanSetupRig::configOf(f, "SAT").loc_osc, configBefore.loc_osc);
    // The set in memory must not keep a program the file refused. An added record left in it would
    // be shown and counted although it does not exist.
    QCOMPARE(f.app.plans.plan_programs.recordCount(), 3);
    // The same goes for the oscillator: the configuration set has to read 9750 again and not the
    // 10700 that was undone.
    QCOMPARE(f.app.plans.plan_config.field("loc_osc1").toDouble(), 9750.0);
    // The window keeps what was typed, for another try.
    QCOMPARE(w.prog_num->text(), update ? QStringLiteral("002") : QStringLiteral("009"));
    QCOMPARE(w.lev_maxtxt->text(), QStringLiteral("100"));
    // The cast gives both branches a common type. The two boxes are of different classes, and the
    // conditional operator would not find QWidget by itself.
    QWidget *const expected = box == "prog_num" ? static_cast<QWidget *>(w.prog_num) : w.ol_optval;
    QCOMPARE(w.focusWidget(), expected);
    QVERIFY(noQuestionLeft(f));
}

// A stored program with a field that has no entry in its list (LNB 5) is shown half filled;
// the window still knows which record it began to show, so Update writes that record, says
// nothing of a Real Time window that is not there, and leaves the other programs alone.
void TstProgramSet::halfShownProgramStoresOnItsOwnRecord()
{
    RealtimeFixture f;
    ProgramRecord a = startProgram("SAT", "003");
    // The three frequencies differ so that a store on the wrong record would be seen in the
    // comparison.
    a.frequenza = "1200";
    ProgramRecord b = startProgram("SAT", "008");
    b.frequenza = "1500";
    b.lnb_volt = 1;
    ProgramRecord c = startProgram("SAT", "099");
    c.frequenza = "1800";
    c.lnb_volt = 5;
    PlanSetupRig::replacePlans(f, {{"SAT", {9750, 10600, 10000, 10000}, {a, b, c}}});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    const QVector<ProgramRecord> before = PlanSetupRig::programsOf(f, "SAT");
    w.barracomando->click("next_prog");
    w.barracomando->click("next_prog");
    QCOMPARE(w.prog_num->text(), QStringLiteral("099"));
    QCOMPARE(w.sat_freq_txt->text(), QStringLiteral("1800"));
    // The list has no entry for 5, so it keeps the choice of the program shown before. The
    // frequency above is already that of 099: the window is a mix of two records at this point.
    QCOMPARE(w.lnb_state->currentIndex(), 1); // what 008 left there

    w.lev_maxtxt->setText("100");
    w.barracomando->click("store");
    QCOMPARE(f.dialogs.messages().size(), 0);
    const QVector<ProgramRecord> stored = PlanSetupRig::programsOf(f, "SAT");
    QCOMPARE(stored.size(), 3);
    // The neighbours are compared as whole records. 008 is the one most at risk, since its supply
    // value is still in the window.
    QCOMPARE(stored[0], before[0]);
    QCOMPARE(stored[1], before[1]);
    QCOMPARE(stored[2].pg_num, QStringLiteral("099"));
    QCOMPARE(stored[2].frequenza, QStringLiteral("1800"));
    QCOMPARE(stored[2].lev_max, QStringLiteral("100"));
    QCOMPARE(stored[2].lnb_volt, 1); // the list's entry, now a value it can show
    QCOMPARE(f.app.plans.plan_programs.field("pg_num").toString(), QStringLiteral("099"));

    // Update may renumber that record; it stays the one shown.
    w.prog_num->setText("50");
    w.barracomando->click("store");
    QCOMPARE(f.dialogs.messages().size(), 0);
    QCOMPARE(PlanSetupRig::programsOf(f, "SAT").at(2).pg_num, QStringLiteral("050"));
    QCOMPARE(PlanSetupRig::programsOf(f, "SAT").mid(0, 2), before.mid(0, 2));
    QVERIFY(noQuestionLeft(f));
}

// A plan that has its plan list entry and configuration but no program: Update has no record
// and ends without a word, New Program adds the plan's first program.
void TstProgramSet::planWithoutProgramsGetsOne()
{
    RealtimeFixture f;
    // The plan comes second in the list, so the window opens on SAT and reaches it with "next".
    PlanSetupRig::replacePlans(f, {threePrograms(), {"EMPTY", {9750, 10600, 10000, 10000}, {}}});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    w.barracomando->click("next");
    QCOMPARE(w.opened_plan(), QStringLiteral("EMPTY"));
    QCOMPARE(PlanSetupRig::programsOf(f, "EMPTY").size(), 0);

    // No answer is queued here, so a message would be caught as unexpected. The store must not
    // fall back on a program of SAT, the plan shown before.
    w.barracomando->click("store");
    QCOMPARE(f.dialogs.messages().size(), 0);
    QCOMPARE(PlanSetupRig::programsOf(f, "EMPTY").size(), 0);

    w.prog_num->setText("5");
    w.barracomando->click("store_new");
    QCOMPARE(f.dialogs.messages().size(), 0);
    const QVector<ProgramRecord> stored = PlanSetupRig::programsOf(f, "EMPTY");
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].nome, QStringLiteral("EMPTY"));
    QCOMPARE(stored[0].pg_num, QStringLiteral("005"));
    // A plan without programs has no positions in use, so numbering starts at 01.
    QCOMPARE(stored[0].logger_pos, QStringLiteral("01"));
    QCOMPARE(stored[0].logger_state, 1);
    QCOMPARE(w.prog_num->text(), QStringLiteral("005"));
    QCOMPARE(PlanSetupRig::programsOf(f, "SAT").size(), 3);

    // The new program is the one shown: Update writes it.
    w.lev_maxtxt->setText("100");
    w.barracomando->click("store");
    QCOMPARE(PlanSetupRig::programsOf(f, "EMPTY").at(0).lev_max, QStringLiteral("100"));
    QVERIFY(noQuestionLeft(f));
}

// The answer goes through the rules for plan names before anything is created: ten characters,
// trimmed, in capitals. The plan list, the configuration and the first program all have to carry
// the same result.
void TstProgramSet::newPlanName()
{
    RealtimeFixture f;
    PlanSetupRig::replacePlans(f, {threePrograms()});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    f.dialogs.queueInput("ab cdefghijkl");
    w.barracomando->click("new");
    QCOMPARE(f.dialogs.questions().at(0).text, QStringLiteral("(Add)Program plan code."));
    // The question proposes the name of the plan that is open.
    QCOMPARE(f.dialogs.questions().at(0).proposed, QStringLiteral("SAT"));
    QCOMPARE(w.grp_name->text(), QStringLiteral("AB CDEFGHI"));
    // A new plan is not left empty: it gets one program, numbered 000.
    QCOMPARE(PlanSetupRig::programsOf(f, "AB CDEFGHI").size(), 1);
    QCOMPARE(PlanSetupRig::configOf(f, "AB CDEFGHI").nome, QStringLiteral("AB CDEFGHI"));
    QCOMPARE(w.prog_num->text(), QStringLiteral("000"));
    // Blanks only count as Cancel.
    f.dialogs.queueInput("     ");
    w.barracomando->click("new");
    // The count is still SAT plus the plan just added, and the window stays on the latter.
    QCOMPARE(f.app.plans.plan_list.recordCount(), 2);
    QCOMPARE(w.grp_name->text(), QStringLiteral("AB CDEFGHI"));
    QVERIFY(noQuestionLeft(f));
}

// The name is put in capitals before it is looked up, so "other" finds OTHER. The plan is opened
// and nothing is added; a lookup with the text as typed would create a second plan.
void TstProgramSet::newPlanExistingOpensIt()
{
    RealtimeFixture f;
    PlanSetupRig::replacePlans(f, {threePrograms(), otherPlan()});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    f.dialogs.queueInput("other");
    w.barracomando->click("new");
    QCOMPARE(f.app.plans.plan_list.recordCount(), 2);
    QCOMPARE(w.grp_name->text(), QStringLiteral("OTHER"));
    QCOMPARE(w.prog_num->text(), QStringLiteral("050"));
}

void TstProgramSet::deletionsAskAndCascade()
{
    RealtimeFixture f;
    PlanSetupRig::replacePlans(f, {threePrograms(), otherPlan()});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    w.barracomando->click("next_prog");
    // The question below must name 002, the record that will be removed, and not the number typed
    // over it. An operator who confirms has to see what really goes.
    w.prog_num->setText("077"); // edited, not the program that goes
    f.dialogs.queueMessage(MsgResult::Ok);
    w.barracomando->click("programma_delete");
    QCOMPARE(f.dialogs.messages().at(0).text, QStringLiteral("Remove program: 002"));
    QCOMPARE(f.dialogs.messages().at(0).title, QStringLiteral("QEVZT7"));
    QVector<ProgramRecord> left = PlanSetupRig::programsOf(f, "SAT");
    QCOMPARE(left.size(), 2);
    QCOMPARE(left[1].pg_num, QStringLiteral("003"));
    // After the removal the window goes to the first program of the plan, not to the neighbour of
    // the one removed.
    QCOMPARE(w.prog_num->text(), QStringLiteral("001"));

    f.dialogs.queueMessage(MsgResult::Ok);
    w.barracomando->click("delete");
    // The question for a plan uses the same words as the one for a program, with the plan's name
    // in place of the number.
    QCOMPARE(f.dialogs.messages().at(1).text, QStringLiteral("Remove program: SAT"));
    QCOMPARE(PlanSetupRig::programsOf(f, "SAT").size(), 0);
    // Deleting a plan has to remove its configuration along with its programs. A leftover entry
    // would be found again if a plan of that name were created later.
    QCOMPARE(f.db->openFiltered("configurazione", "nome", "SAT").recordCount(), 0);
    QCOMPARE(w.grp_name->text(), QStringLiteral("OTHER"));
    // The last plan and a plan's only program stay, without a question.
    w.barracomando->click("delete");
    w.barracomando->click("programma_delete");
    QCOMPARE(PlanSetupRig::programsOf(f, "OTHER").size(), 1);
    QVERIFY(noQuestionLeft(f));
}

// With no plans on file the window creates a plan called TEST with one program, 000, and opens it.
// The window always has a plan and a program to show.
void TstProgramSet::emptyProgramTableStartsTest()
{
    RealtimeFixture f;
    PlanSetupRig::replacePlans(f, {});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    QCOMPARE(w.grp_name->text(), QStringLiteral("TEST"));
    QCOMPARE(PlanSetupRig::programsOf(f, "TEST").size(), 1);
    QCOMPARE(w.opened_plan(), QStringLiteral("TEST"));
    QCOMPARE(w.prog_num->text(), QStringLiteral("000"));
}

// Both windows work on the same plan sets, so the Real Time window can move them to another plan
// while this one still shows SAT. A store must first bring the sets back to the plan and program
// shown, or it would write to the wrong plan.
void TstProgramSet::sharedSetsPutBack()
{
    RealtimeFixture f;
    PlanSetupRig::replacePlans(f, {threePrograms(), otherPlan()});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    // The second program is chosen because reopening SAT alone would land on the first. The sets
    // have to return to the record as well as to the plan.
    w.barracomando->click("next_prog");
    QCOMPARE(w.prog_num->text(), QStringLiteral("002"));

    realtime &rt = f.open();
    rt.barracomandi_ButtonClick("group");
    rt.barracomandi_ButtonClick("next"); // the Real Time window is on OTHER now

    w.lev_maxtxt->setText("100");
    f.dialogs.queueMessage(MsgResult::Ok);
    w.barracomando->click("store");
    QCOMPARE(f.dialogs.messages().at(0).text, own_message("ps_sets_reopened", Language::English).arg("SAT"));
    QCOMPARE(PlanSetupRig::programsOf(f, "SAT").at(1).lev_max, QStringLiteral("100"));
    // OTHER is where the sets stood at the click. Its level maximum must still be the 130 it
    // started with.
    QCOMPARE(PlanSetupRig::programsOf(f, "OTHER").at(0).lev_max, QStringLiteral("130"));
    QCOMPARE(f.app.plans.plan_programs.field("pg_num").toString(), QStringLiteral("002"));
    // The operator's fields stayed as typed: the store wrote them.
    QCOMPARE(w.lev_maxtxt->text(), QStringLiteral("100"));
    QVERIFY(noQuestionLeft(f));
}

// While a plan runs, the Real Time window needs the shared sets where they are. Moving them back
// would change the plan under the run, so both store and delete are refused here.
void TstProgramSet::sharedSetsRefusedDuringRun()
{
    RealtimeFixture f;
    PlanSetupRig::replacePlans(f, {threePrograms(), otherPlan()});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    realtime &rt = f.open();
    rt.barracomandi_ButtonClick("group");
    rt.barracomandi_ButtonClick("next");
    // The running timer is what marks the run. It is started directly, so the test needs no
    // instrument and no real run.
    rt.Timer2->start(); // a plan run between its ticks
    w.lev_maxtxt->setText("100");
    f.dialogs.queueMessage(MsgResult::Ok);
    w.barracomando->click("store");
    // The second button gets its own answer: each refused action tells the operator separately.
    f.dialogs.queueMessage(MsgResult::Ok);
    w.barracomando->click("programma_delete");
    // The timer is stopped before the checks, so that no tick can start a step of the run while
    // the results are read.
    rt.Timer2->stop();
    QCOMPARE(f.dialogs.messages().size(), 2);
    QCOMPARE(f.dialogs.messages().at(0).text, own_message("ps_sets_in_run", Language::English));
    QCOMPARE(PlanSetupRig::programsOf(f, "SAT").size(), 3);
    QCOMPARE(PlanSetupRig::programsOf(f, "SAT").at(0).lev_max, QStringLiteral("130"));
    // The sets are still on OTHER, where the run left them; the refusal did not touch them.
    QCOMPARE(f.app.plans.plan_programs.field("nome").toString(), QStringLiteral("OTHER"));
    QVERIFY(noQuestionLeft(f));
}

// The windows are widgets, so this test needs the main with a full QApplication, unlike the rule
// tables, which do without.
QTEST_MAIN(TstProgramSet)
#include "tst_program_set.moc"
