// Acquisition control of the Real Time window over the simulated instrument: plan runs, plan and
// program browsing, loading programs into the controls, the mode keys, and timed acquisition.
// Timer ticks are called directly, so no real second passes; the instrument's settling waits are
// jumped over by the JumpClock.

#include "fixtures/realtime_fixture.h"

#include "engine/measurement_page.h"
#include "plans/plan_tables.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

using namespace zt7;
using zt7::test::RealtimeFixture;

namespace {

// One program of a test plan: its frequency (first IF, no oscillator) and monitor_state, plus
// any other fields the case needs.
struct Program
{
    QString frequency;
    // Zero leaves the program out of plan runs and makes browsing pass over it; another value,
    // such as 2, counts as measured just like 1.
    double monitor = 1;
    // Keyed by column name of the programmi table. addPlan writes these after frequency and
    // monitor_state, so a key naming one of those two would replace its value.
    QVariantMap fields = {};
};

// An open Real Time window on a connected simulator, over a database that holds only the test's
// own plans (the starter plan removed).
class AcqContext
{
public:
    AcqContext()
    {
        // A constructor cannot return a failure, so it stops here and leaves the reason to
        // error(), which open() checks before it creates the window.
        if (!f.error().isEmpty() || !f.connect())
            return;
        // A database error is kept as text in dbError instead of leaving the constructor, so the
        // test fails with a readable message at its QVERIFY2 on open().
        try {
            tables = std::make_unique<PlanTables>(*f.db, f.app.plans);
            tables->delete_plan(QStringLiteral("DEFAULT"));
            // The lists were opened while the starter plan still existed, so they are reopened
            // after the deletion.
            tables->reopen_lists();
        } catch (const DbError &e) {
            dbError = QString::fromUtf8(e.what());
        }
    }

    // Empty means the set-up succeeded. A database error is reported ahead of the fixture's own
    // error.
    QString error() const { return dbError.isEmpty() ? f.error() : dbError; }

    // Adds a plan (gruppo, configurazione unless left out, and its programs) and reopens the
    // plan list and the program table, as the plan editor does after adding a plan.
    void addPlan(const QString &name, const QList<Program> &programs, bool withConfig = true,
                 const QVariantMap &config = {})
    {
        RecordSet gruppo = f.db->openTable(QStringLiteral("gruppo"));
        gruppo.addNew();
        gruppo.setField(QStringLiteral("nome"), name);
        gruppo.update();
        // Without this record the plan's oscillators cannot be read; unreadableFieldStopsLoading
        // relies on that.
        if (withConfig) {
            RecordSet conf = f.db->openTable(QStringLiteral("configurazione"));
            conf.addNew();
            conf.setField(QStringLiteral("nome"), name);
            // The keys of config are column names, for example loc_osc1 to loc_osc4 for the plan's
            // oscillators.
            for (auto it = config.begin(); it != config.end(); ++it)
                conf.setField(it.key(), it.value());
            conf.update();
        }
        RecordSet programmi = f.db->openTable(QStringLiteral("programmi"));
        // Programs are numbered from zero in list order and padded to three digits, so the third
        // one is stored as "002". The tests compare prog_num with this text. An empty list writes
        // no program record, which gives the plan without programs used by emptyPlans.
        int number = 0;
        for (const Program &p : programs) {
            programmi.addNew();
            programmi.setField(QStringLiteral("nome"), name);
            programmi.setField(QStringLiteral("pg_num"),
                               QStringLiteral("%1").arg(number++, 3, 10, QLatin1Char('0')));
            programmi.setField(QStringLiteral("frequenza"), p.frequency);
            programmi.setField(QStringLiteral("monitor_state"), p.monitor);
            // One record is written per program, and the case's extra fields must be set before
            // update() stores it.
            for (auto it = p.fields.begin(); it != p.fields.end(); ++it)
                programmi.setField(it.key(), it.value());
            programmi.update();
        }
        tables->reopen_lists();
    }

    // Opens the window with only the analog carrier level ticked and forgets the opening
    // commands, so that sent() holds what the test itself caused.
    bool open()
    {
        // Returning false before the window exists lets QVERIFY2 end the test, so window is not
        // used while it is still null.
        if (!error().isEmpty())
            return false;
        window = &f.open();
        // All boxes are cleared before the one is ticked, whatever the window had ticked on
        // opening. With a single quantity left, one pass sends one MEASURE command and adds one
        // page row, and the counts in the tests depend on that.
        for (CheckBox *box : window->meas_statea)
            box->setValue(0);
        for (CheckBox *box : window->meas_stated)
            box->setValue(0);
        window->meas_statea[0]->setValue(1);
        // The mark comes last, so that commands caused by opening the window or by changing the
        // boxes fall before it.
        f.mark();
        return true;
    }

    // Calls the toolbar's click handler with the key's name, so everything the key does directly
    // has happened when this returns.
    void press(const QString &key) { window->barracomandi_ButtonClick(key); }
    void mark() { f.mark(); }
    // Command lines received since the last mark (the port reset's lone CR left out).
    QStringList sent() const
    {
        QStringList lines = f.sent();
        // A null QString compares equal to an empty one, so this removes the empty lines.
        lines.removeAll(QString());
        return lines;
    }
    QStringList sentStartingWith(const QString &word) const
    {
        // The word goes into the pattern unescaped and is anchored at the line start. "FREQ"
        // therefore matches the query "FREQ?" as well as "FREQ 1100.0", and a test that compares
        // the whole list also proves that no such query was sent.
        return sent().filter(QRegularExpression(u'^' + word));
    }

    // Ticks Timer2 until the plan run ends (or maxTicks, should it never end); returns the ticks.
    int runPlanTicks(int maxTicks = 50)
    {
        // The result is 0 when no run is active. Callers check for fewer than 50 ticks to tell a
        // finished run from one cut off by the limit.
        int ticks = 0;
        while (window->Timer2->isActive() && ticks < maxTicks) {
            window->Timer2_Timer();
            ++ticks;
        }
        return ticks;
    }

    // Must stay the first member: the references below bind to parts of it, and tables works on
    // its database. Members are destroyed in reverse order, so tables goes before the fixture
    // does.
    RealtimeFixture f;
    Modulo1 &link = f.link;
    QueuedDialogs &dialogs = f.dialogs;
    zt7::test::JumpClock &clock = f.clock;
    std::unique_ptr<PlanTables> tables;
    // Null until open() succeeds; it points to the window that the fixture returned.
    realtime *window = nullptr;

private:
    QString dbError;
};

// Each item needs its colon, because the part after it is read without a check. An empty text
// gives an empty list.
QList<Program> programsFrom(const QString &programsText)
{
    // "1100:1 1200:0" -> two programs.
    QList<Program> programs;
    for (const QString &item : programsText.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(u':');
        // The third member, fields, is left at its empty default.
        programs.append({parts.at(0), parts.at(1).toDouble()});
    }
    return programs;
}

// Builds the tuning commands expected for a list of whole frequencies: "1100 1300" gives "FREQ
// 1100.0" and "FREQ 1300.0". An empty text gives an empty list, which is what a run that measures
// nothing must match.
QStringList freqCommands(const QString &frequencies)
{
    QStringList commands;
    for (const QString &f : frequencies.split(u' ', Qt::SkipEmptyParts))
        commands << QStringLiteral("FREQ %1.0").arg(f);
    return commands;
}

} // namespace

// Each test builds its own fixture, so no state passes from one test or data row to the next.
// Functions ending in _data fill the table for the test of the same name, which then runs once per
// row.
class tst_realtime_acq : public QObject
{
    Q_OBJECT

private slots:
    void planRunMeasuresMonitoredPrograms_data();
    void planRunMeasuresMonitoredPrograms();
    void stopEndsPlanRun();
    void stopEndsRunAfterSwitchToSingle();
    void toneShownAsStored_data();
    void toneShownAsStored();
    void programBrowsing_data();
    void programBrowsing();
    void planBrowsing();
    void loadingProgramSendsNoTuning();
    void oscillatorOfProgram_data();
    void oscillatorOfProgram();
    void unreadableFieldStopsLoading();
    void windowWithoutDatabase();
    void groupAndSingleModes();
    void emptyPlans_data();
    void emptyPlans();
    void keysWithoutAction_data();
    void keysWithoutAction();
    void timedSingleAcquisition_data();
    void timedSingleAcquisition();
    void timedPlanHoldsCountdown();
    void clockLabel();
};

void tst_realtime_acq::planRunMeasuresMonitoredPrograms_data()
{
    QTest::addColumn<QString>("programs");
    // The frequencies that must be tuned, in plan order.
    QTest::addColumn<QString>("measured");

    QTest::newRow("zeros skipped") << "1100:1 1200:0 1300:1 1400:0"
                                   << "1100 1300";
    // Covers the start of a run, where the first measured program has to be searched for.
    QTest::newRow("first skipped") << "1100:0 1200:1"
                                   << "1200";
    QTest::newRow("zeros in a row") << "1100:1 1200:0 1300:0 1400:1"
                                    << "1100 1400";
    // The run still starts, as the test checks right after the key, but must end by itself without
    // tuning or measuring.
    QTest::newRow("all skipped") << "1100:0 1200:0 1300:0"
                                 << "";
    QTest::newRow("other non-zero counts as measured") << "1100:2 1200:0"
                                                       << "1100";
}

// The key starts the run and Timer2's ticks carry it forward, so the busy flag and the timer are
// checked before the first tick and the results after the last.
void tst_realtime_acq::planRunMeasuresMonitoredPrograms()
{
    QFETCH(QString, programs);
    QFETCH(QString, measured);
    AcqContext c;
    c.addPlan(QStringLiteral("RUN"), programsFrom(programs));
    QVERIFY2(c.open(), qPrintable(c.error()));
    c.press(QStringLiteral("group"));
    // Counting starts after the change to group mode, so what follows belongs to the run alone.
    c.mark();

    c.press(QStringLiteral("multiple_acq"));
    QVERIFY(c.window->acq_busy);
    QVERIFY(c.window->Timer2->isActive());
    const int ticks = c.runPlanTicks();

    QVERIFY2(ticks < 50, "the plan run never ended");
    const QStringList expected = freqCommands(measured);
    // Comparing whole lists checks the order too, and that no program is tuned twice.
    QCOMPARE(c.sentStartingWith(QStringLiteral("FREQ")), expected);
    QCOMPARE(c.sentStartingWith(QStringLiteral("MEASURE")).size(), expected.size());
    // The page has 2 rows before any result and gains one per measured program: "1100:1 1200:0
    // 1300:1 1400:0" measures two, giving 4 rows.
    QCOMPARE(c.window->page().pageRows(), 2 + int(expected.size()));
    // The end of a run must release the busy flag and the muting of commands and leave the port
    // connected, or later keys and timed passes would be affected.
    QVERIFY(!c.window->acq_busy);
    QVERIFY(!c.link.mute_commands);
    QVERIFY(c.link.port_connected);
}

// One tick measures one program, so stopping after the first tick leaves two of the three
// unmeasured.
void tst_realtime_acq::stopEndsPlanRun()
{
    AcqContext c;
    c.addPlan(QStringLiteral("RUN"), programsFrom(QStringLiteral("1100:1 1200:1 1300:1")));
    QVERIFY2(c.open(), qPrintable(c.error()));
    c.press(QStringLiteral("group"));
    c.mark();

    c.press(QStringLiteral("multiple_acq"));
    c.window->Timer2_Timer();
    c.press(QStringLiteral("stop"));
    QVERIFY(!c.window->Timer2->isActive());
    QVERIFY(!c.window->acq_busy);
    QCOMPARE(c.window->time_state->colour(), lamp_colour::grey);
    QCOMPARE(c.sentStartingWith(QStringLiteral("FREQ")), freqCommands(QStringLiteral("1100")));

    // The next run starts again from the first program.
    c.press(QStringLiteral("multiple_acq"));
    c.window->Timer2_Timer();
    // There was no new mark, so the list holds both runs. A run that had resumed where it stopped
    // would show 1200 as its second entry.
    QCOMPARE(c.sentStartingWith(QStringLiteral("FREQ")), freqCommands(QStringLiteral("1100 1100")));
}

// The mode changes while a plan run is under way, so "stop" is pressed in single mode and must
// still end the plan's timer and clear the busy flag.
void tst_realtime_acq::stopEndsRunAfterSwitchToSingle()
{
    AcqContext c;
    c.addPlan(QStringLiteral("RUN"), programsFrom(QStringLiteral("1100:1 1200:1 1300:1")));
    QVERIFY2(c.open(), qPrintable(c.error()));
    c.press(QStringLiteral("group"));
    c.press(QStringLiteral("multiple_acq"));
    c.window->Timer2_Timer();
    c.press(QStringLiteral("single"));
    // Marking after "single" limits the last check to what "stop" itself sends.
    c.mark();
    c.press(QStringLiteral("stop"));
    QVERIFY(!c.window->Timer2->isActive());
    QVERIFY(!c.window->acq_busy);
    QVERIFY(c.sentStartingWith(QStringLiteral("FREQ")).isEmpty());
}

void tst_realtime_acq::toneShownAsStored_data()
{
    QTest::addColumn<int>("k22");
    QTest::addColumn<QString>("shown");
    // The stored value is not the list index: 1 must select "ON", which is entry 0. Used directly
    // as an index, it would show "OFF".
    QTest::newRow("tone on") << 1 << QStringLiteral("ON");
    QTest::newRow("tone off") << 0 << QStringLiteral("OFF");
}

// Browsing loads with commands muted, so nothing resets the tone list: it must show the
// program's own tone (this window lists "ON" first, the program stores 1 for on).
void tst_realtime_acq::toneShownAsStored()
{
    QFETCH(int, k22);
    QFETCH(QString, shown);
    AcqContext c;
    // The analog setting is used because the digital set-up switches the tone off by itself, as
    // loadingProgramSendsNoTuning shows, and would hide the stored value.
    const QVariantMap fields{{QStringLiteral("K22"), k22}, {QStringLiteral("sat_ad"), 0}};
    // The program under test is the second one, so that it is reached by browsing and not loaded
    // by the group key.
    c.addPlan(QStringLiteral("TONE"), {{QStringLiteral("1100"), 1, {}}, {QStringLiteral("1200"), 1, fields}});
    QVERIFY2(c.open(), qPrintable(c.error()));
    c.press(QStringLiteral("group"));
    c.press(QStringLiteral("next_prog"));
    // Makes sure the second program was really loaded before its tone is judged.
    QCOMPARE(c.window->fsat->text(), QStringLiteral("1200"));
    QCOMPARE(c.window->k22_state->currentText(), shown);
}

void tst_realtime_acq::programBrowsing_data()
{
    QTest::addColumn<QString>("programs");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("shown"); // fsat after the last key; "x" when nothing was loaded
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("beeps");

    const QString next = QStringLiteral("next_prog");
    const QString previous = QStringLiteral("previous_prog");
    QTest::newRow("next skips 0") << "1100:1 1200:0 1300:1" << QStringList{next} << "1300"
                                  << "002" << 0;
    // The first key moves from 1100 to 1200. The second finds nothing after it, beeps once and
    // loads 1200 again, so the marker text is replaced.
    QTest::newRow("next on the last stays, beeps, reloads")
        << "1100:1 1200:1" << QStringList{next, next} << "1200"
        << "001" << 1;
    QTest::newRow("previous skips 0") << "1100:1 1200:0 1300:1" << QStringList{next, previous} << "1100"
                                      << "000" << 0;
    QTest::newRow("previous on the first stays, beeps, reloads")
        << "1100:1 1200:1" << QStringList{previous} << "1100"
        << "000" << 1;
    // Both following programs have 0, so the marker stays in the box. The number shown stays at
    // "000" too, and there is no beep.
    QTest::newRow("only 0 after: ends on the last, loads nothing")
        << "1100:1 1200:0 1300:0" << QStringList{next} << "x"
        << "000" << 0;
    // The first key loads 1200 as "001". The second finds just the skipped 1100 before it, so
    // neither the marker nor the number changes.
    QTest::newRow("only 0 before: ends on the first, loads nothing")
        << "1100:0 1200:1" << QStringList{next, previous} << "x"
        << "001" << 0;
}

void tst_realtime_acq::programBrowsing()
{
    QFETCH(QString, programs);
    QFETCH(QStringList, keys);
    QFETCH(QString, shown);
    QFETCH(QString, number);
    QFETCH(int, beeps);
    AcqContext c;
    c.addPlan(QStringLiteral("BROWSE"), programsFrom(programs));
    QVERIFY2(c.open(), qPrintable(c.error()));
    c.press(QStringLiteral("group"));
    c.mark();

    // The marker is written again before each key, so the final text tells what the last key alone
    // did.
    for (const QString &key : keys) {
        // A marker in the frequency box shows whether the key loaded a program.
        c.window->fsat->setText(QStringLiteral("x"));
        c.press(key);
    }
    QCOMPARE(c.window->fsat->text(), shown);
    QCOMPARE(c.window->prog_num->text(), number);
    QCOMPARE(c.dialogs.beeps(), beeps);
    QCOMPARE(c.sent(), QStringList()); // browsing is silent
    // Browsing mutes the link while it loads; if it stayed muted, later commands would be lost.
    QVERIFY(!c.link.mute_commands);
}

// Steps past both ends of a two-plan list. At an end the plan stays, its first program is shown
// again and a beep sounds.
void tst_realtime_acq::planBrowsing()
{
    AcqContext c;
    c.addPlan(QStringLiteral("ALPHA"), programsFrom(QStringLiteral("1100:1")));
    // A name stored in lower case is shown in capitals and still opens its programs.
    c.addPlan(QStringLiteral("beta"), programsFrom(QStringLiteral("1500:1 1600:1")));
    QVERIFY2(c.open(), qPrintable(c.error()));
    c.press(QStringLiteral("group"));
    QCOMPARE(c.window->grp_name->text(), QStringLiteral("ALPHA"));
    QCOMPARE(c.window->fsat->text(), QStringLiteral("1100"));
    c.mark();

    struct Step
    {
        const char *key;
        const char *plan;
        const char *frequency;
        // Total beeps since the start, not beeps of this step: the third step moves without a beep
        // and so still expects 1.
        int beeps;
    };
    const Step steps[] = {{"next", "BETA", "1500", 0},
                          {"next", "BETA", "1500", 1},
                          {"previous", "ALPHA", "1100", 1},
                          {"previous", "ALPHA", "1100", 2}};
    for (const Step &s : steps) {
        c.press(QString::fromLatin1(s.key));
        QCOMPARE(c.window->grp_name->text(), QString::fromLatin1(s.plan));
        QCOMPARE(c.window->fsat->text(), QString::fromLatin1(s.frequency));
        // Changing plan starts again at its first program.
        QCOMPARE(c.window->prog_num->text(), QStringLiteral("000"));
        QCOMPARE(c.dialogs.beeps(), s.beeps);
    }
    QCOMPARE(c.sent(), QStringList());
    QVERIFY(!c.link.mute_commands);

    // The opened plan's programs are the shared ones: browsing them follows the plan shown.
    c.press(QStringLiteral("next"));
    // ALPHA has one program, so 1600 can come only from BETA's list.
    c.press(QStringLiteral("next_prog"));
    QCOMPARE(c.window->fsat->text(), QStringLiteral("1600"));
}

// The group key loads the plan's first program. The test checks that each stored field reaches its
// control and that filling the controls does not trigger the commands a user's change would send.
void tst_realtime_acq::loadingProgramSendsNoTuning()
{
    AcqContext c;
    // The oscillator index counts from 0 while the plan's columns count from 1, so loc_osc0 = 1
    // selects loc_osc2, which is 9750.
    const QVariantMap fields{{QStringLiteral("loc_osc"), false},
                             {QStringLiteral("loc_osc0"), 1},
                             {QStringLiteral("lnb_volt"), 2},
                             {QStringLiteral("K22"), 0},
                             {QStringLiteral("sat_ad"), 1},
                             {QStringLiteral("qpsk_symbolrate"), QStringLiteral("22000")},
                             {QStringLiteral("lev_min"), QStringLiteral("35")},
                             {QStringLiteral("lev_max"), QStringLiteral("95")},
                             {QStringLiteral("noise_min"), QStringLiteral("7")},
                             {QStringLiteral("noise_max"), QStringLiteral("40")},
                             {QStringLiteral("chber_min"), QStringLiteral("1E-9")},
                             {QStringLiteral("chber_max"), QStringLiteral("2E-3")},
                             {QStringLiteral("mer_min"), QStringLiteral("4")},
                             {QStringLiteral("mer_max"), QStringLiteral("25")}};
    c.addPlan(QStringLiteral("LOAD"), {{QStringLiteral("11900"), 1, fields}}, true,
              {{QStringLiteral("loc_osc1"), 10600.0}, {QStringLiteral("loc_osc2"), 9750.0}});
    QVERIFY2(c.open(), qPrintable(c.error()));
    c.press(QStringLiteral("group"));

    realtime &w = *c.window;
    QCOMPARE(w.prog_num->text(), QStringLiteral("000"));
    QVERIFY(w.locopt[1]->isChecked());
    QCOMPARE(w.fsat->text(), QStringLiteral("11900"));
    QCOMPARE(w.ol_freq->text(), QStringLiteral("9750"));
    QCOMPARE(w.satlnb_state->listIndex(), 2);
    QCOMPARE(w.signal_mode, 3);
    // isHidden() reports the widget's own state, whatever its parent windows are doing.
    QVERIFY(!w.satdigmea->isHidden());
    // The digital set-up switches the tone off; the program's symbol rate replaces the read-back.
    QCOMPARE(w.k22_state->listIndex(), 1);
    QCOMPARE(w.srqpsk_txt->text(), QStringLiteral("22000"));
    // Set while the controls are being filled; it must be clear again afterwards.
    QVERIFY(!w.loading_controls);
    // Level and noise limits fill two boxes each, chber and mer limits one each.
    const QList<QPair<TextBox *, QString>> limits{
        {w.lev_mina, "35"},     {w.lev_mind, "35"},     {w.lev_maxa, "95"}, {w.lev_maxd, "95"},
        {w.cn_mina, "7"},       {w.cn_mind, "7"},       {w.cn_maxa, "40"},  {w.cn_maxd, "40"},
        {w.chber_mind, "1E-9"}, {w.chber_maxd, "2E-3"}, {w.mer_mind, "4"},  {w.mer_maxd, "25"}};
    for (const auto &[field, text] : limits)
        QCOMPARE(field->text(), text);

    // Neither the LNB supply, nor the tone on, nor the oscillator went out while loading.
    const QStringList sent = c.sent();
    // Just the command that switches the tone on is forbidden here; switching it off belongs to
    // the digital set-up.
    for (const QString &word : {QStringLiteral("LNB"), QStringLiteral("LNVOLT"), QStringLiteral("LOCOSC"),
                                QStringLiteral("TONE22K 01")})
        QVERIFY2(sent.filter(QRegularExpression(u'^' + word)).isEmpty(), qPrintable(sent.join(u',')));
    // Shows that the link was in use during loading, so the missing commands above are not due to
    // a silent line.
    QVERIFY(sent.contains(QStringLiteral("FREQ?")));
}

void tst_realtime_acq::oscillatorOfProgram_data()
{
    QTest::addColumn<int>("oscillator"); // loc_osc0 of the program
    QTest::addColumn<QString>("shown");  // ol_freq after loading it

    QTest::newRow("first") << 0 << "10600";
    QTest::newRow("second") << 1 << "9750";
    QTest::newRow("third") << 2 << "11300";
    QTest::newRow("fourth") << 3 << "10750";
    // Index 4 is beyond the four oscillators, so the value written before loading must survive.
    QTest::newRow("none of them: unchanged") << 4 << "5150";
}

void tst_realtime_acq::oscillatorOfProgram()
{
    QFETCH(int, oscillator);
    AcqContext c;
    c.addPlan(QStringLiteral("OSC"),
              {{QStringLiteral("11900"),
                1,
                {{QStringLiteral("loc_osc"), false}, {QStringLiteral("loc_osc0"), oscillator}}}},
              true,
              {{QStringLiteral("loc_osc1"), 10600.0},
               {QStringLiteral("loc_osc2"), 9750.0},
               {QStringLiteral("loc_osc3"), 11300.0},
               {QStringLiteral("loc_osc4"), 10750.0}});
    QVERIFY2(c.open(), qPrintable(c.error()));
    // Differs from all four stored oscillators, so a change of the text can come only from
    // loading.
    c.window->ol_freq->setText(QStringLiteral("5150"));
    c.press(QStringLiteral("group"));
    // Confirms that the program was loaded, which matters most in the row where the oscillator
    // stays unchanged.
    QCOMPARE(c.window->fsat->text(), QStringLiteral("11900"));
    QTEST(c.window->ol_freq->text(), "shown");
}

void tst_realtime_acq::windowWithoutDatabase()
{
    // A start-up that found no usable database: the window opens, the plan keys say why they do
    // nothing, single acquisitions still measure and the link stays up.
    RealtimeFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    // Database and plan sets are emptied before the window opens, so it is built without them.
    f.app.db = nullptr;
    f.app.plans = PlanSets{};
    realtime &w = f.open();
    // Ticks the same single quantity as AcqContext::open(), which is not used here because
    // AcqContext needs a database.
    for (CheckBox *box : w.meas_stated)
        box->setValue(0);
    w.meas_statea[0]->setValue(1);
    // The answer is queued before the key is pressed, since the message box appears inside the
    // key's handler.
    f.dialogs.queueMessage(MsgResult::Ok);
    w.barracomandi_ButtonClick(QStringLiteral("group"));
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages()[0].text,
             QStringLiteral("The plan database is not open: plans cannot be shown or measured."));
    for (const char *key : {"next", "previous", "next_prog", "previous_prog", "multiple_acq"}) {
        f.dialogs.queueMessage(MsgResult::Ok);
        w.barracomandi_ButtonClick(QString::fromLatin1(key));
    }
    // One message from "group" and one from each of the five other keys.
    QCOMPARE(f.dialogs.messages().size(), 6);
    QVERIFY(!w.Timer2->isActive());
    QVERIFY(f.link.port_connected);
    w.barracomandi_ButtonClick(QStringLiteral("single"));
    f.mark();
    w.barracomandi_ButtonClick(QStringLiteral("single_acq"));
    QVERIFY(f.sent().contains(QStringLiteral("LEVANL?")));
    // The two starting rows plus one result.
    QCOMPARE(w.page().pageRows(), 3);
    QVERIFY(f.link.port_connected);
    // Fails if a dialog appeared for which no answer had been queued.
    QVERIFY2(!f.dialogs.unexpected(), qPrintable(f.dialogs.unexpectedText()));
}

void tst_realtime_acq::unreadableFieldStopsLoading()
{
    // A plan without its configuration record: its oscillator cannot be read.
    AcqContext c;
    c.addPlan(QStringLiteral("NOCONF"),
              {{QStringLiteral("11700"),
                1,
                {{QStringLiteral("loc_osc"), false},
                 {QStringLiteral("lnb_volt"), 1},
                 {QStringLiteral("lev_min"), QStringLiteral("44")}}}},
              false);
    QVERIFY2(c.open(), qPrintable(c.error()));
    // Loading follows a fixed order. The frequency is set first, then reading the oscillator
    // fails, so the LNB voltage of 1 and the level limit of 44 never reach their controls.
    c.press(QStringLiteral("group"));

    realtime &w = *c.window;
    QCOMPARE(w.fsat->text(), QStringLiteral("11700")); // loaded before the oscillator
    // This and the next two values are what the controls held before loading; the program's own 1
    // and 44 would show if loading had gone on.
    QCOMPARE(w.ol_freq->text(), QStringLiteral("10600"));
    QCOMPARE(w.satlnb_state->listIndex(), 0);
    QCOMPARE(w.lev_mina->text(), QStringLiteral("20"));
    // The flag must be cleared on the failure path as well, or the window would go on treating
    // later changes as part of loading.
    QVERIFY(!w.loading_controls);
    QVERIFY(c.dialogs.questions().isEmpty());
    // The failed load does not undo the change to group mode.
    QCOMPARE(w.acq_mode, 2);
}

void tst_realtime_acq::groupAndSingleModes()
{
    AcqContext c;
    c.addPlan(QStringLiteral("MODES"), programsFrom(QStringLiteral("1100:1")));
    QVERIFY2(c.open(), qPrintable(c.error()));
    realtime &w = *c.window;
    const QList<QWidget *> planLine{w.grp_label, w.grp_name, w.pglabel, w.prog_num};
    const QList<TextBox *> limits{w.lev_mina, w.lev_maxa, w.cn_mina,    w.cn_maxa,    w.lev_mind, w.lev_maxd,
                                  w.cn_mind,  w.cn_maxd,  w.chber_mind, w.chber_maxd, w.mer_mind, w.mer_maxd};
    // Plan mode shows the plan line and its keys and locks the limits, which then come from the
    // program; single mode reverses all of it. A failed QCOMPARE returns from this lambda only, so
    // the test continues with its next step.
    const auto check = [&](bool plan) {
        for (QWidget *x : planLine)
            QCOMPARE(!x->isHidden(), plan);
        QCOMPARE(w.sat_opt->isEnabled(), !plan);
        for (const int b : {6, 7, 8, 9, 19})
            QCOMPARE(w.barracomandi->isButtonVisible(b), plan);
        QCOMPARE(w.barracomandi->isButtonVisible(18), !plan);
        for (TextBox *f : limits)
            QCOMPARE(f->isEnabled(), !plan);
        QCOMPARE(w.acq_mode, plan ? 2 : 1);
    };

    c.press(QStringLiteral("group"));
    check(true);
    QCOMPARE(w.grp_name->text(), QStringLiteral("MODES"));
    // Pressed after "group", so that single mode has to undo what group mode changed.
    c.press(QStringLiteral("single"));
    check(false);
}

void tst_realtime_acq::emptyPlans_data()
{
    QTest::addColumn<bool>("withPlan");
    QTest::newRow("empty plan list") << false;
    QTest::newRow("plan without programs") << true;
}

// With nothing to measure, browsing, a plan run and timed acquisition must all end quietly: no
// command, no message and no flag left set.
void tst_realtime_acq::emptyPlans()
{
    QFETCH(bool, withPlan);
    AcqContext c;
    if (withPlan)
        c.addPlan(QStringLiteral("EMPTY"), {});
    QVERIFY2(c.open(), qPrintable(c.error()));

    c.press(QStringLiteral("group"));
    QCOMPARE(c.window->acq_mode, 2);
    if (withPlan) {
        // No program names the plan, so the plan line starts empty; browsing reaches it.
        c.press(QStringLiteral("next"));
        QCOMPARE(c.window->grp_name->text(), QStringLiteral("EMPTY"));
    }
    // The difference leaves out earlier beeps. Each of the four keys finds nothing to move to and
    // beeps once.
    const int beepsBefore = c.dialogs.beeps();
    for (const char *key : {"next_prog", "previous_prog", "next", "previous"})
        c.press(QString::fromLatin1(key));
    QCOMPARE(c.dialogs.beeps() - beepsBefore, 4);

    c.press(QStringLiteral("multiple_acq"));
    QVERIFY(c.runPlanTicks() < 50);
    c.window->cmdstart_Click();
    // Six ticks go past the 5-second period the window starts with, so a timed cycle falls due on
    // the empty plan.
    for (int i = 0; i < 6; ++i)
        c.window->Timer1_Timer();
    c.runPlanTicks();

    // Covers everything since open(), including the change to group mode.
    QCOMPARE(c.sent(), QStringList());
    QVERIFY(!c.window->acq_busy);
    QVERIFY(!c.link.mute_commands);
    QVERIFY(c.link.port_connected);
    QVERIFY(c.dialogs.messages().isEmpty());

    // The window is still usable: back to single mode, a single acquisition measures.
    c.press(QStringLiteral("single"));
    c.press(QStringLiteral("single_acq"));
    QCOMPARE(c.sentStartingWith(QStringLiteral("MEASURE")).size(), 1);
}

void tst_realtime_acq::keysWithoutAction_data()
{
    QTest::addColumn<QString>("key");
    for (const char *key : {"satellite", "terrestre", "qam", "ofdm"})
        QTest::newRow(key) << QString::fromLatin1(key);
}

void tst_realtime_acq::keysWithoutAction()
{
    QFETCH(QString, key);
    AcqContext c;
    c.addPlan(QStringLiteral("KEYS"), programsFrom(QStringLiteral("1100:1")));
    QVERIFY2(c.open(), qPrintable(c.error()));
    realtime &w = *c.window;
    // A value that differs from the plan's 1100, so loading a program would show in the snapshot.
    w.fsat->setText(QStringLiteral("1234.5"));
    // Collects modes, panels, timers, page length and toolbar buttons as text, so a single
    // comparison covers them all and a mismatch is reported by its position.
    const auto state = [&] {
        QStringList s{QString::number(w.acq_mode),
                      QString::number(w.signal_mode),
                      w.fsat->text(),
                      QString::number(w.satdigmea->isHidden()),
                      QString::number(w.analogresults->isHidden()),
                      QString::number(w.timer_opt->isHidden()),
                      QString::number(w.Timer1->isActive()),
                      QString::number(w.Timer2->isActive()),
                      QString::number(w.grp_name->isHidden()),
                      QString::number(w.page().pageRows())};
        // Toolbar buttons are numbered from 1.
        for (int b = 1; b <= w.barracomandi->count(); ++b)
            s << QString::number(w.barracomandi->isButtonVisible(b));
        return s;
    };
    const QStringList before = state();
    c.press(key);
    QCOMPARE(state(), before);
    QCOMPARE(c.sent(), QStringList());
}

void tst_realtime_acq::timedSingleAcquisition_data()
{
    QTest::addColumn<int>("item");
    // In seconds, which is also the number of Timer1 ticks to the next pass.
    QTest::addColumn<int>("period");
    QTest::newRow("5 sec") << 0 << 5;
    QTest::newRow("10 sec") << 1 << 10;
    QTest::newRow("1 Min") << 4 << 60;
    QTest::newRow("2 Hour") << 14 << 7200;
}

void tst_realtime_acq::timedSingleAcquisition()
{
    QFETCH(int, item);
    QFETCH(int, period);
    AcqContext c;
    QVERIFY2(c.open(), qPrintable(c.error()));
    realtime &w = *c.window;
    w.time_delay->setListIndex(item);
    // Brings up the timer frame; the countdown itself begins with cmdstart.
    c.press(QStringLiteral("start"));
    QVERIFY(!w.timer_opt->isHidden());
    w.cmdstart_Click();
    QVERIFY(w.Timer1->isActive());
    QCOMPARE(w.cmdstart->text(), QStringLiteral("&Stop"));

    // The tick numbers on which a pass was sent.
    QList<int> acquisitions;
    // Two periods are run to show that the countdown reloads: with 5 seconds, passes are expected
    // on ticks 5 and 10 and on no other.
    for (int tick = 1; tick <= 2 * period; ++tick) {
        const int before = w.page().pageRows();
        w.Timer1_Timer();
        if (w.page().pageRows() > before)
            acquisitions << tick;
    }
    QCOMPARE(acquisitions, (QList<int>{period, 2 * period}));
    QCOMPARE(c.sentStartingWith(QStringLiteral("MEASURE")).size(), 2);
    QCOMPARE(w.time_state->colour(), lamp_colour::green);

    // The same button stops the countdown while it is running.
    w.cmdstart_Click();
    QVERIFY(!w.Timer1->isActive());
    QCOMPARE(w.cmdstart->text(), QStringLiteral("&Start"));
    QCOMPARE(w.time_state->colour(), lamp_colour::grey);
}

void tst_realtime_acq::timedPlanHoldsCountdown()
{
    AcqContext c;
    c.addPlan(QStringLiteral("TIMED"), programsFrom(QStringLiteral("1100:1 1200:1")));
    QVERIFY2(c.open(), qPrintable(c.error()));
    realtime &w = *c.window;
    c.press(QStringLiteral("group"));
    c.mark();
    c.press(QStringLiteral("start"));
    w.cmdstart_Click();

    // The fifth tick starts the plan run, and the countdown is already back at 5 for the next
    // cycle.
    for (int i = 0; i < 5; ++i)
        w.Timer1_Timer();
    QVERIFY(w.Timer2->isActive());
    QVERIFY(w.acq_busy);
    QCOMPARE(w.timer_countdown, 5);

    // During the run the countdown holds, however many seconds go by.
    w.Timer2_Timer();
    // Twenty ticks would be four whole periods if the countdown were not held by the run.
    for (int i = 0; i < 20; ++i)
        w.Timer1_Timer();
    QCOMPARE(w.timer_countdown, 5);
    QCOMPARE(c.sentStartingWith(QStringLiteral("FREQ")), freqCommands(QStringLiteral("1100")));
    QCOMPARE(w.time_state->colour(), lamp_colour::red);

    c.runPlanTicks();
    QVERIFY(!w.acq_busy);
    QCOMPARE(c.sentStartingWith(QStringLiteral("FREQ")), freqCommands(QStringLiteral("1100 1200")));

    // After the run the countdown starts again: the next cycle begins on the 5th tick.
    for (int i = 0; i < 4; ++i)
        w.Timer1_Timer();
    QVERIFY(!w.Timer2->isActive());
    w.Timer1_Timer();
    QVERIFY(w.Timer2->isActive());
    c.runPlanTicks();
    // Nothing was marked between the cycles, so both complete runs appear one after the other.
    QCOMPARE(c.sentStartingWith(QStringLiteral("FREQ")), freqCommands(QStringLiteral("1100 1200 1100 1200")));
}

void tst_realtime_acq::clockLabel()
{
    AcqContext c;
    QVERIFY2(c.open(), qPrintable(c.error()));
    // Day, month, hour and seconds below ten show the zero padding, and 5 March tells day-first
    // from month-first order.
    c.clock.setNow(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 9)));
    c.press(QStringLiteral("start"));
    QVERIFY(c.window->Timer3->isActive());
    c.window->Timer3_Timer();
    QCOMPARE(c.window->time_act->text(), QStringLiteral("05/03 09:07:09"));

    // "stop" hides the frame and ends timed acquisition; the clock keeps running.
    c.window->cmdstart_Click();
    c.press(QStringLiteral("stop"));
    QVERIFY(c.window->timer_opt->isHidden());
    QVERIFY(!c.window->Timer1->isActive());
    QVERIFY(c.window->Timer3->isActive());
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the class.
QTEST_MAIN(tst_realtime_acq)
#include "tst_realtime_acq.moc"
