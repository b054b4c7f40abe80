// The measurement engine on its own, without a window: the commands of a pass against the
// simulated instrument, the order of its reports between the commands (over a scripted port),
// a pass that loses the link, and what a stored pass keeps.

#include "engine/measure_engine.h"
#include "fixtures/fake_clock.h"
#include "fixtures/realtime_fixture.h"
#include "fixtures/recording_link_view.h"
#include "fixtures/scripted_port.h"
#include "instrument/command_rules.h"
#include "link/modulo1.h"

#include <QtTest>

using namespace zt7;
using namespace zt7::test;

namespace {

// Every report as a line, with the number of command lines the instrument had received when it
// came ("@n"), so that a test sees what was reported before which command.
class RecordingObserver final : public PassObserver
{
public:
    explicit RecordingObserver(std::function<int()> sentSoFar) : sent_(std::move(sentSoFar)) {}
    QStringList events;

    void lamps_reset() override { note(QStringLiteral("lamps reset")); }
    void level_limits_clamped(const QString &min, const QString &max) override
    {
        note(QStringLiteral("limits %1 %2").arg(min, max));
    }
    void readings_cleared(const std::array<QString, quantity_count> &texts) override
    {
        note(QStringLiteral("cleared [%1] [%2]").arg(texts[0], texts[10]));
    }
    void frequency_entered(const QString &text) override { note(QStringLiteral("frequency ") + text); }
    void bandwidth_entered(const QString &text) override { note(QStringLiteral("bandwidth ") + text); }
    void symbol_rate_entered(const QString &text) override { note(QStringLiteral("symbol rate ") + text); }
    void unit_restored(int unit) override { note(QStringLiteral("unit %1").arg(unit)); }
    void reading_taken(Quantity q, const QString &shown, AlarmState alarm) override
    {
        const char *const states[] = {"off", "passed", "tripped"};
        note(QStringLiteral("%1 %2 %3").arg(quantity_name(q), shown, QLatin1String(states[int(alarm)])));
    }
    void link_lost() override { note(QStringLiteral("link lost")); }

private:
    void note(const QString &event) { events << event + QStringLiteral(" @") + QString::number(sent_()); }
    std::function<int()> sent_;
};

// The engine over a scripted port: nothing of a window anywhere.
struct ScriptedRig
{
    FakeClock clock;
    ScriptedPort port{clock};
    RecordingLinkView view;
    Modulo1 link{port, clock, view, command_needs};
    RecordingObserver observer{[this] {
        int n = 0;
        for (const QByteArray &line : port.lines())
            n += line.isEmpty() ? 0 : 1; // the lone CR of a port reset is no command
        return n;
    }};
    MeasureEngine engine{link};
};

void tick(PassSettings &s, std::initializer_list<Quantity> quantities)
{
    for (const Quantity q : quantities)
        s.ticked[size_t(index_of(q))] = true;
}

} // namespace

class tst_measure_engine : public QObject
{
    Q_OBJECT

private slots:
    void pass_against_the_simulator_data();
    void pass_against_the_simulator();
    void reports_come_before_their_commands();
    void pass_that_loses_the_link();
    void no_pass_without_link_or_tick();
    void stored_pass_keeps_the_path_readings();
};

void tst_measure_engine::pass_against_the_simulator_data()
{
    QTest::addColumn<bool>("digital");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("quantities"); // Quantity indexes
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("analog carrier, C/N and noise")
        << false << 0 << "0 1 2"
        << QStringList{"MEASURE",    "FREQ 1450.0", "ATTEN 6",     "LEVANL?", "ATTEN 6",
                       "MARKER 1 0", "LEVCNA?",     "FREQ 2150.0", "LEVANL?"};
    QTest::newRow("channel power in dBm: dBuV round the attenuator")
        << true << 2 << "3" << QStringList{"MEASURE", "FREQ 1450.0", "CHBW 05", "ATTEN 6", "UNIT 00",
                                           "ATTEN?",  "LEVANL?",     "ATTEN 6", "UNIT 02", "LEVDCP?"};
    QTest::newRow("digital C/N and noise, back to the carrier")
        << true << 0 << "4 5" << QStringList{"MEASURE", "FREQ 1450.0", "CHBW 05",    "ATTEN 6", "MARKER 1 1",
                                             "LEVCND?", "FREQ 2150.0", "ATTEN 6",    "ATTEN?",  "LEVANL?",
                                             "ATTEN 6", "LEVDCP?",     "FREQ 1450.0"};
    QTest::newRow("channel power, CHBER and MER") << true << 0 << "3 6 9"
                                                  << QStringList{"MEASURE",
                                                                 "FREQ 1450.0",
                                                                 "CHBW 05",
                                                                 "ATTEN 6",
                                                                 "ATTEN?",
                                                                 "LEVANL?",
                                                                 "ATTEN 6",
                                                                 "LEVDCP?",
                                                                 "FREQ 1450.0",
                                                                 "ATTEN 00",
                                                                 "SYMBRATEQPSK 27500",
                                                                 "BERQPSK",
                                                                 "BERQPSK?",
                                                                 "MEASURE"};
}

void tst_measure_engine::pass_against_the_simulator()
{
    QFETCH(bool, digital);
    QFETCH(int, unit);
    QFETCH(QString, quantities);
    QFETCH(QStringList, expected);

    RealtimeFixture f; // its transport and simulator only: no window is built
    QVERIFY2(f.connect(), qPrintable(f.error()));
    // The carrier at 1450 MHz on the first IF, the LNB supplied, the unit already set.
    for (const QString &c : {QStringLiteral("LNVOLT 13"), QStringLiteral("LNB 01"), QStringLiteral("ATTEN 6"),
                             QStringLiteral("UNIT 0%1").arg(unit)}) {
        f.link.cmd_text = c;
        f.link.send_command();
    }
    f.mark();

    PassSettings s;
    s.digital = digital;
    s.frequency = QStringLiteral("1450.0");
    s.noise_frequency = QStringLiteral("2150.0");
    s.bandwidth = QStringLiteral("5");
    s.level_unit = unit;
    s.unit_entry = unit;
    for (const QString &i : quantities.split(QLatin1Char(' ')))
        s.ticked[size_t(i.toInt())] = true;
    RecordingObserver observer([] { return 0; });
    MeasureEngine engine(f.link);
    const PassResult result = engine.run_pass(s, observer);

    QCOMPARE(f.sent(), expected);
    QVERIFY(result.ran);
    QVERIFY(!result.link_lost);
    QVERIFY(f.link.port_connected);
    QCOMPARE(s.bandwidth, digital ? QStringLiteral("05") : QStringLiteral("5")); // as Enter rewrote it
    // Every ticked reading has a value, and what the pass reported is what it returns.
    for (const QString &i : quantities.split(QLatin1Char(' '))) {
        const QString shown = result.shown[size_t(i.toInt())];
        QVERIFY2(!shown.trimmed().isEmpty(), qPrintable(i));
        QVERIFY(observer.events.join(QLatin1Char('\n')).contains(shown));
    }
}

void tst_measure_engine::reports_come_before_their_commands()
{
    // A digital pass in dBm with the channel power under its alarm and CHBER: the clamped level
    // limits and the cleared readings come before the first command, each tuning entry before
    // the command that sends it, each reading as soon as its answer is in.
    ScriptedRig rig;
    for (int i = 0; i < 5; ++i) // MEASURE, FREQ, CHBW, ATTEN 6, UNIT 00
        rig.port.answer("OK\r");
    rig.port.answer("3\rOK\r");       // ATTEN?
    rig.port.answer("  62.0\rOK\r");  // LEVANL?, in dBuV
    rig.port.answer("OK\r");          // ATTEN 3
    rig.port.answer("OK\r");          // UNIT 02
    rig.port.answer("  -50.6\rOK\r"); // LEVDCP?
    for (int i = 0; i < 4; ++i)       // FREQ, ATTEN 00, SYMBRATEQPSK, BERQPSK
        rig.port.answer("OK\r");
    rig.port.answer("CHBER :2.0E-05\rPvBER :1.0E-07\rCFO   :0.3\rMER   :11.5\rOK\r");
    rig.port.answer("OK\r"); // MEASURE
    rig.link.port_connected = true;

    PassSettings s;
    s.digital = true;
    s.frequency = QStringLiteral("1450.0");
    s.bandwidth = QStringLiteral("5");
    s.symbol_rate = QStringLiteral("27500");
    s.level_unit = 2;
    s.unit_entry = 1; // the limits are typed in dBmV: the analog level limits come to -40..60
    s.alarm(Quantity::CarrierLevel) = {false, QStringLiteral("20"), QStringLiteral("130")};
    s.alarm(Quantity::ChannelPower) = {true, QStringLiteral("-80"), QStringLiteral("-20")};
    tick(s, {Quantity::ChannelPower, Quantity::Chber});
    const PassResult result = rig.engine.run_pass(s, rig.observer);

    QCOMPARE(rig.observer.events,
             (QStringList{"lamps reset @0", "limits 20 60 @0", "cleared [        ] [      ] @0",
                          "frequency 1450.0 @1", "bandwidth 05 @2", "unit 2 @8", "DCPLev -50.6 passed @10",
                          "frequency 1450.0 @10", "symbol rate 27500 @12", "CHBER 2.0E-05 off @15"}));
    QCOMPARE(rig.port.pendingReactions(), 0); // the closing MEASURE went out too
    QCOMPARE(s.alarm(Quantity::CarrierLevel).max, QStringLiteral("60"));
    QCOMPARE(s.bandwidth, QStringLiteral("05"));
    QCOMPARE(s.level_unit, 2);
    QVERIFY(result.ran);
    QVERIFY(!result.alarm_raised);
    QCOMPARE(result.alarms[size_t(index_of(Quantity::ChannelPower))], AlarmState::Passed);
    QCOMPARE(result.shown[size_t(index_of(Quantity::Mer))], QStringLiteral("      ")); // not ticked
}

void tst_measure_engine::pass_that_loses_the_link()
{
    // The BER answer lacks its MER line: CHBER is reported, then the pass ends at MER, the link
    // counts as lost, and the closing MEASURE is not sent.
    ScriptedRig rig;
    for (int i = 0; i < 7; ++i)
        rig.port.answer("OK\r");
    rig.port.answer("CHBER :4.0E-02\rPvBER :1.0E-07\rCFO   :0.3\rOK\r");
    rig.port.answer("OK\r");
    rig.link.port_connected = true;

    PassSettings s;
    s.digital = true;
    s.frequency = QStringLiteral("1450.0");
    s.alarm(Quantity::Chber) = {true, QStringLiteral("1E-8"), QStringLiteral("3E-2")};
    tick(s, {Quantity::Chber, Quantity::Mer});
    const PassResult result = rig.engine.run_pass(s, rig.observer);

    QVERIFY(result.ran);
    QVERIFY(result.link_lost);
    QVERIFY(result.alarm_raised); // what was judged before the end stays judged
    QCOMPARE(result.shown[size_t(index_of(Quantity::Chber))], QStringLiteral("4.0E-02"));
    QCOMPARE(result.shown[size_t(index_of(Quantity::Mer))], QStringLiteral("      "));
    QCOMPARE(rig.observer.events.mid(rig.observer.events.size() - 2),
             (QStringList{"CHBER 4.0E-02 tripped @8", "link lost @8"}));
    QVERIFY(!rig.link.port_connected);
    QVERIFY(rig.view.caption.endsWith(QStringLiteral("NOT Connected")));
    QCOMPARE(rig.port.pendingReactions(), 1);
}

void tst_measure_engine::no_pass_without_link_or_tick()
{
    ScriptedRig rig;
    PassSettings s;
    s.alarm(Quantity::CarrierLevel) = {true, QStringLiteral("20"), QStringLiteral("999")};
    tick(s, {Quantity::CarrierLevel});
    // Link down: the lamps go grey all the same, and nothing else happens, not even the clamp.
    PassResult result = rig.engine.run_pass(s, rig.observer);
    QCOMPARE(rig.observer.events, QStringList{"lamps reset @0"});
    QVERIFY(!result.ran);
    QCOMPARE(s.alarm(Quantity::CarrierLevel).max, QStringLiteral("999"));

    // Link up, nothing ticked.
    rig.link.port_connected = true;
    s.ticked = {};
    rig.observer.events.clear();
    result = rig.engine.run_pass(s, rig.observer);
    QCOMPARE(rig.observer.events, QStringList{"lamps reset @0"});
    QVERIFY(!result.ran);
    QVERIFY(rig.port.lines().isEmpty());
}

void tst_measure_engine::stored_pass_keeps_the_path_readings()
{
    PassSettings s;
    s.digital = true;
    s.frequency = QStringLiteral(" 11778.0 ");
    s.oscillator = QStringLiteral("10600");
    tick(s, {Quantity::CarrierLevel, Quantity::ChannelPower, Quantity::DigitalNoise, Quantity::Pvber,
             Quantity::Mer, Quantity::Ru});
    s.alarm(Quantity::Mer) = {true, QStringLiteral("3"), QStringLiteral("40")};
    s.alarm(Quantity::ChannelPower) = {false, QStringLiteral("20"), QStringLiteral("130")};
    std::array<QString, quantity_count> shown;
    shown[size_t(index_of(Quantity::CarrierLevel))] = QStringLiteral("55.0");
    shown[size_t(index_of(Quantity::ChannelPower))] = QStringLiteral(" 61.5");
    shown[size_t(index_of(Quantity::DigitalNoise))] = QStringLiteral("30.0");
    shown[size_t(index_of(Quantity::Pvber))] = QStringLiteral("<1.0E-08");
    shown[size_t(index_of(Quantity::Mer))] = QStringLiteral("2.5");
    const QDateTime at(QDate(2024, 2, 1), QTime(10, 11, 12));

    const StoredPass stored = stored_pass(s, 3, shown, true, at);
    QCOMPARE(stored.status, QStringLiteral("FAIL"));
    QCOMPARE(stored.cells, (QStringList{"01/02/24", "10:11:12", "11778.0", "10600", "61.5", "", "<1.0E-08",
                                        "", "2.5", "", "FAIL"}));
    // The record: the digital path's ticked readings, without the noise and RU; the analog level
    // ticked on the other path is not among them.
    const PassRecord &r = stored.record;
    QCOMPARE(r.time, at);
    QCOMPARE(r.frequency, QStringLiteral("11778.0"));
    QCOMPARE(r.status, QStringLiteral("FAIL"));
    QStringList keys;
    for (const PassReading &reading : r.readings)
        keys << reading.key + QLatin1Char('=') + reading.shown +
                    (reading.alarm ? QStringLiteral(" [%1,%2]").arg(reading.min, reading.max) : QString());
    QCOMPARE(keys, (QStringList{"dcp=61.5", "pvber=<1.0E-08", "mer=2.5 [3,40]"}));

    // The same pass with no alarm enabled stores no STATUS.
    s.alarm(Quantity::Mer).enabled = false;
    QCOMPARE(stored_pass(s, 3, shown, true, at).status, QString());
}

QTEST_MAIN(tst_measure_engine)
#include "tst_measure_engine.moc"
