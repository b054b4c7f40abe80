// The Plan Setup window writing a plan into the simulated instrument, asserted on the command
// log: the worked example exactly, the three modes, the edge cases (first IF under a comma
// locale, the oscillator forms, nothing after "STORE" when supply and tone are off, the second
// DiSEqC field never sent), and a link that is down or lost half way.

#include "core/own_messages.h"
#include "fixtures/plan_setup_rig.h"
#include "fixtures/realtime_fixture.h"
#include "fixtures/scripted_rig.h"
#include "link/link_view.h"
#include "link/modulo1.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QTest>

using namespace zt7;
using namespace zt7::test;

namespace {

// The two programs of the worked example: 001 digital on the first oscillator (9750), 18 V and
// tone, logger position 01; 002 analog on the first IF.
PlanOnFile workedPlan()
{
    ProgramRecord p1 = startProgram("SAT", "001");
    p1.loc_osc = false;
    p1.loc_osc0 = 0;
    p1.frequenza = "11778";
    p1.sat_ad = 1;
    p1.qpsk_symbolrate = "27500";
    p1.diseqc_cmd = 73;
    p1.diseqc_cmd2 = 12; // stored, never sent
    p1.lnb_volt = 2;
    p1.K22 = 1;
    p1.logger_pos = "01";
    p1.logger_state = 1;
    p1.satchbw = 36;
    ProgramRecord p2 = startProgram("SAT", "002");
    p2.loc_osc = true;
    p2.frequenza = "1450";
    p2.sat_ad = 0;
    p2.diseqc_cmd = 73;
    p2.lnb_volt = 0;
    p2.K22 = 0;
    p2.logger_state = 0;
    return {"SAT", {9750, 10600, 10000, 10000}, {p1, p2}};
}

const QStringList workedProgramCommands{"PROGRAM 01",  "LOCOSC 1 09750",
                                        "LOCOSC 1",    "FREQ 11778",
                                        "MARKER 1 1",  "SYMBRATEQPSK 27500",
                                        "DISEQC 73",   "LNB 01",
                                        "LNVOLT 18",   "TONE22K 01",
                                        "STORE",       "LNB 00",
                                        "TONE22K 00",  "DATAPROGRAM 01 01 01",
                                        "PROGRAM 02",  "LOCOSC 0",
                                        "FREQ 1450.0", "MARKER 1 0",
                                        "DISEQC 73",   "LNB 00",
                                        "TONE22K 00",  "STORE"};

// Sends a command of the test's own (to set the instrument up before the transfer).
void instrument(RealtimeFixture &f, const QString &command)
{
    f.link.cmd_text = command;
    f.link.send_command();
}

// A link view that lets the logger table request not take place while the link stays up: the
// transport finds commands muted for that one exchange (as a mute scope leaves them), and
// reply_text keeps what the exchange before it brought.
class RequestMutedView final : public LinkView
{
public:
    Modulo1 *link = nullptr;
    void showProgress() override
    {
        if (link)
            link->mute_commands = link->cmd_text == QLatin1String("DATAPROGRAM?");
    }
    int progressValue() const override { return value_; }
    int progressMaximum() const override { return 100; }
    void setProgressValue(int value) override { value_ = value; }
    void setBusyPointer(bool) override {}
    void setPortState(const QString &, const QColor &) override {}
    void tellEndlessReply(EndlessReply, const QString &) override {}

private:
    int value_ = 0;
};

// The Plan Setup window on a scripted instrument, with the link up.
struct ScriptedSetup : ScriptedRigWith<RequestMutedView>
{
    ScriptedSetup()
    {
        view.link = &link;
        link.port_connected = true;
        openDatabase();
    }
};

} // namespace

class TstPlanTransfer : public QObject
{
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale::c()); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void workedExample_data();
    void workedExample();
    void disableAllReadsLoggerTable();
    void answerNoSendsNothing();
    void confirmationInItalian();
    void fourthOscillatorAndFirstIfUnderCommaLocale();
    void endsOnFirstProgram();
    void linkDownSendsNothing();
    void linkLostStopsAndTellsWhere();
    void tableRequestFailedReadsNoTable_data();
    void tableRequestFailedReadsNoTable();
    void longLoggerTableReadsItsPositionsOnly_data();
    void longLoggerTableReadsItsPositionsOnly();
};

void TstPlanTransfer::workedExample_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("accoda") << "accoda"
                            << (QStringList{"MEASURE", "CHBW 36", "UNIT 00"} + workedProgramCommands);
    QTest::newRow("nuovo") << "nuovo"
                           << (QStringList{"MEASURE", "DELETE 00 99", "DATAPROGRAM *", "CHBW 36", "UNIT 00"} +
                               workedProgramCommands);
    // An empty logger table: the request and nothing to disable.
    QTest::newRow("sostituisci, empty table")
        << "sostituisci"
        << (QStringList{"MEASURE", "DATAPROGRAM?", "CHBW 36", "UNIT 00"} + workedProgramCommands);
}

void TstPlanTransfer::workedExample()
{
    QFETCH(QString, key);
    QFETCH(QStringList, expected);
    RealtimeFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    PlanSetupRig::replacePlans(f, {workedPlan()});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    QCOMPARE(w.prog_num->text(), QStringLiteral("001"));

    f.dialogs.queueMessage(MsgResult::Yes);
    f.mark();
    w.barracomando->click(key);

    QCOMPARE(f.sent(), expected);
    const QVector<QueuedDialogs::Question> asked = f.dialogs.messages();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].title, QStringLiteral("ZT7"));
    QCOMPARE(asked[0].buttons, MsgButtons::YesNo);
    QVERIFY2(!f.dialogs.unexpected(), qPrintable(f.dialogs.unexpectedText()));
}

void TstPlanTransfer::disableAllReadsLoggerTable()
{
    RealtimeFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    instrument(f, "DATAPROGRAM 03 12 01");
    instrument(f, "DATAPROGRAM 04 15 00");
    instrument(f, "DATAPROGRAM 07 20 01");
    PlanSetupRig::replacePlans(f, {workedPlan()});
    PlanSetupRig rig;
    program_set &w = rig.open(f);

    f.dialogs.queueMessage(MsgResult::Yes);
    f.mark();
    w.barracomando->click("sostituisci");

    // 03 12 01 and 07 20 01 are active and disabled; 04 15 00 is not.
    QCOMPARE(f.sent(), (QStringList{"MEASURE", "DATAPROGRAM?", "DATAPROGRAM 03 12 00", "DATAPROGRAM 07 20 00",
                                    "CHBW 36", "UNIT 00"} +
                        workedProgramCommands));
    QVERIFY2(!f.dialogs.unexpected(), qPrintable(f.dialogs.unexpectedText()));
}

void TstPlanTransfer::answerNoSendsNothing()
{
    RealtimeFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    PlanSetupRig::replacePlans(f, {workedPlan()});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    f.dialogs.queueMessage(MsgResult::No);
    f.mark();
    w.barracomando->click("nuovo");
    QCOMPARE(f.sent(), QStringList{});
    QCOMPARE(f.dialogs.messages().at(0).text,
             QStringLiteral("Replace with the new Plan of program\rDo you want to continue?"));
}

void TstPlanTransfer::confirmationInItalian()
{
    RealtimeFixture f(Language::Italian);
    PlanSetupRig::replacePlans(f, {workedPlan()});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    f.dialogs.queueMessage(MsgResult::No);
    w.barracomando->click("sostituisci");
    QCOMPARE(f.dialogs.messages().at(0).text,
             QStringLiteral("Disabilita i programmi ed aggiunge il nuovo piano\rVuoi continuare?"));
}

void TstPlanTransfer::fourthOscillatorAndFirstIfUnderCommaLocale()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); // decimals with a comma
    RealtimeFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    ProgramRecord a = startProgram("LNB4", "007");
    a.loc_osc = true;
    a.frequenza = "950";
    a.satchbw = 8;
    ProgramRecord b = startProgram("LNB4", "012");
    b.loc_osc = false;
    b.loc_osc0 = 3;
    b.frequenza = "4000";
    b.lnb_volt = 1;
    b.logger_state = 1; // active, but no position: no logger entry
    b.logger_pos = "";
    PlanSetupRig::replacePlans(f, {{"LNB4", {9750, 10600, 10000, 5150}, {a, b}}});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    w.cmdlev_Click(2); // dBm
    f.dialogs.queueMessage(MsgResult::Yes);
    f.mark();
    w.barracomando->click("accoda");

    QCOMPARE(f.sent(), (QStringList{"MEASURE",     "CHBW 08",    "UNIT 02",        "PROGRAM 07", "LOCOSC 0",
                                    "FREQ 0950.0", "MARKER 1 0", "DISEQC 73",      "LNB 00",     "TONE22K 00",
                                    "STORE",       "PROGRAM 12", "LOCOSC 4 05150", "LOCOSC 4",   "FREQ 04000",
                                    "MARKER 1 0",  "DISEQC 73",  "LNB 01",         "LNVOLT 13",  "TONE22K 00",
                                    "STORE",       "LNB 00"}));
}

void TstPlanTransfer::endsOnFirstProgram()
{
    RealtimeFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    PlanSetupRig::replacePlans(f, {workedPlan()});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    w.barracomando->click("next_prog");
    QCOMPARE(w.prog_num->text(), QStringLiteral("002"));
    f.dialogs.queueMessage(MsgResult::Yes);
    f.mark();
    w.barracomando->click("accoda");
    // CHBW comes from the program shown when the transfer began (002 has the default 36).
    QCOMPARE(f.sent().mid(0, 3), (QStringList{"MEASURE", "CHBW 36", "UNIT 00"}));
    QCOMPARE(w.prog_num->text(), QStringLiteral("001"));
    QCOMPARE(w.sat_freq_txt->text(), QStringLiteral("11778"));
}

void TstPlanTransfer::linkDownSendsNothing()
{
    RealtimeFixture f;
    PlanSetupRig::replacePlans(f, {workedPlan()});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    w.barracomando->click("next_prog");
    f.dialogs.queueMessage(MsgResult::Yes);
    f.dialogs.queueMessage(MsgResult::Ok);
    w.barracomando->click("accoda");
    const QVector<QueuedDialogs::Question> asked = f.dialogs.messages();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[1].text, own_message("ps_transfer_nothing_sent", Language::English));
    QCOMPARE(w.prog_num->text(), QStringLiteral("001")); // still ends on the first program
    QVERIFY2(!f.dialogs.unexpected(), qPrintable(f.dialogs.unexpectedText()));
}

void TstPlanTransfer::linkLostStopsAndTellsWhere()
{
    RealtimeFixture f;
    QVERIFY2(f.connect(), qPrintable(f.error()));
    PlanSetupRig::replacePlans(f, {workedPlan()});
    PlanSetupRig rig;
    program_set &w = rig.open(f);
    // The instrument hangs up in the middle of its answer to the transfer's 19th command,
    // "LOCOSC 0" of program 002.
    SimOptions options;
    options.hangupAfter = int(f.sim.received().size() - f.sim.received().count(QString())) + 19;
    f.sim.setOptions(options);
    f.silentWaits.jumping = true; // the hung-up line's 15-s time-out in about a second
    f.dialogs.queueMessage(MsgResult::Yes);
    f.dialogs.queueMessage(MsgResult::Ok);
    f.mark();
    w.barracomando->click("accoda");

    const QStringList sent = f.sent();
    QCOMPARE(sent.mid(0, 19),
             (QStringList{"MEASURE", "CHBW 36", "UNIT 00"} + workedProgramCommands.mid(0, 16)));
    QVERIFY2(!sent.contains(QStringLiteral("FREQ 1450.0")), qPrintable(sent.join(QLatin1Char('|'))));
    QVERIFY(!f.link.port_connected);
    const QVector<QueuedDialogs::Question> asked = f.dialogs.messages();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[1].text, own_message("ps_transfer_lost_at", Language::English).arg(QStringLiteral("002")));
    QCOMPARE(w.prog_num->text(), QStringLiteral("001"));
}

void TstPlanTransfer::tableRequestFailedReadsNoTable_data()
{
    QTest::addColumn<bool>("muted");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<bool>("linkUp");
    // The request does not take place: reply_text still holds the answer to "MEASURE".
    QTest::newRow("request not taken") << true << QList<QByteArray>{"MEASURE"} << true;
    // The instrument echoes the request, sends half a line of its table and falls silent: the
    // 240-s time-out of a listing runs out (on the fake clock) and the link is given up.
    QTest::newRow("link lost on the request")
        << false << QList<QByteArray>{"MEASURE", "DATAPROGRAM?"} << false;
}

void TstPlanTransfer::tableRequestFailedReadsNoTable()
{
    QFETCH(bool, muted);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(bool, linkUp);
    ScriptedSetup s;
    s.view.link = muted ? &s.link : nullptr;
    PlanSetupRig::replacePlans(*s.db, s.app.plans, {workedPlan()});
    PlanSetupRig rig;
    program_set &w = rig.open(s.app);
    w.barracomando->click("next_prog");
    // "MEASURE" is answered with lines that read as two active logger entries.
    s.port.answer("03 12 01\r07 20 01\rOK\r");
    s.port.answer("05 14 0");
    s.dialogs.queueMessage(MsgResult::Yes);
    s.dialogs.queueMessage(MsgResult::Ok);
    w.barracomando->click("sostituisci");

    // Nothing follows the request: no entry is disabled from an answer that was not its own.
    QCOMPARE(s.port.lines(), lines);
    QCOMPARE(s.link.port_connected, linkUp);
    const QVector<QueuedDialogs::Question> asked = s.dialogs.messages();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[1].text,
             QStringLiteral("The link to the instrument was lost while it was being prepared: no "
                            "program of the plan was written into it."));
    QCOMPARE(w.prog_num->text(), QStringLiteral("001")); // the window still ends on the first program
    QVERIFY2(!s.dialogs.unexpected(), qPrintable(s.dialogs.unexpectedText()));
}

void TstPlanTransfer::longLoggerTableReadsItsPositionsOnly_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("told");
    QTest::newRow("42 entries, every position") << 42 << false;
    QTest::newRow("43 entries") << 43 << true;
    QTest::newRow("200,000 entries") << 200'000 << true;
}

// The instrument's logger table has 42 positions: a listing of more entries is read up to its
// 42nd entry and the rest is ignored, with one message; however long the listing, the transfer
// sends what it sends for 42 entries and takes no longer than that.
void TstPlanTransfer::longLoggerTableReadsItsPositionsOnly()
{
    QFETCH(int, lines);
    QFETCH(bool, told);
    ScriptedSetup s;
    s.view.link = nullptr; // the request takes place
    PlanSetupRig::replacePlans(*s.db, s.app.plans, {workedPlan()});
    PlanSetupRig rig;
    program_set &w = rig.open(s.app);

    // Every entry active.
    QByteArray table;
    table.reserve(qsizetype(lines) * 9 + 8);
    QList<QByteArray> expected{"MEASURE", "DATAPROGRAM?"};
    for (int i = 0; i < lines; ++i) {
        const QByteArray line = QByteArray::number(100 + i % 100).mid(1) + ' ' +
                                QByteArray::number(100 + (i * 7) % 100).mid(1) + " 01";
        table += line + '\r';
        if (i < 42)
            expected << "DATAPROGRAM " + line.left(5) + " 00";
    }
    s.port.answer("OK\r");
    s.port.answer(table + "OK\r");
    // An answer for every command of 42 disables and the plan, and a few to spare.
    for (int i = 0; i < 42 + 2 + 22 + 8; ++i)
        s.port.answer("OK\r");
    table.clear();
    for (const QString &command : QStringList{"CHBW 36", "UNIT 00"} + workedProgramCommands)
        expected << command.toLatin1();

    s.dialogs.queueMessage(MsgResult::Yes);
    if (told)
        s.dialogs.queueMessage(MsgResult::Ok);
    const double fakeStart = s.clock.seconds();
    QElapsedTimer real;
    real.start();
    w.barracomando->click("sostituisci");
    const qint64 realMs = real.elapsed();
    const double fakeS = s.clock.seconds() - fakeStart;
    qInfo("%d entries: %lld ms, %.1f s on the line", lines, realMs, fakeS);

    QCOMPARE(s.port.lines(), expected);
    QVERIFY(s.link.port_connected);
    const QVector<QueuedDialogs::Question> asked = s.dialogs.messages();
    QCOMPARE(asked.size(), told ? 2 : 1);
    if (told)
        QCOMPARE(asked[1].text, own_message("ps_logger_table_cut", Language::English));
    // 68 exchanges answered at once: the listing's length costs neither line time nor a frozen
    // window (generous bounds, far below what one command per entry would take).
    QVERIFY2(fakeS < 5.0, qPrintable(QString::number(fakeS)));
    QVERIFY2(realMs < 10000, qPrintable(QString::number(realMs)));
    QCOMPARE(w.prog_num->text(), QStringLiteral("001"));
    QVERIFY2(!s.dialogs.unexpected(), qPrintable(s.dialogs.unexpectedText()));
}

QTEST_MAIN(TstPlanTransfer)
#include "tst_plan_transfer.moc"
