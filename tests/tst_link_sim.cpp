// The link over a real pseudo-terminal, the real QSerialPort service and the simulated
// instrument: what the port window and the transport do with a live line, and what the
// instrument logs as received.

#include "fixtures/jump_clock.h"
#include "fixtures/jumping_port.h"
#include "fixtures/port_station.h"
#include "fixtures/recording_link_view.h"
#include "fixtures/recording_port_host.h"
#include "fixtures/sim_fixture.h"
#include "instrument_model.h"
#include "link/clock.h"
#include "link/modulo1.h"
#include "link/qt_serial_port_service.h"
#include "shell/port_setting.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>

#include <sys/resource.h>

using namespace zt7;
using namespace zt7::test;

namespace {

const QString kTitle = QStringLiteral("QEV ZT7_03 REMOTE CONTROL");

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The bare answer the program should end up with for a line, from the instrument model's own
// bytes: the closing "OK" and the CR before it removed, a refused query read as "0".
QString bareAnswer(InstrumentModel &model, const QString &line)
{
    QString answer = QString::fromStdString(model.answer(line.toStdString()));
    if (answer.startsWith(QLatin1String("Invalid Parameter(s)")))
        return QStringLiteral("0");
    if (answer == QLatin1String("OK\r"))
        return QStringLiteral("OK");
    if (answer.endsWith(QLatin1String("\rOK\r")))
        answer.chop(4);
    return answer;
}

using Station = zt7::test::PortStation<QtSerialPortService>;
using QuietStation = zt7::test::QuietPortStation<QtSerialPortService>;

} // namespace

class tst_link_sim : public QObject
{
    Q_OBJECT
private slots:
    void connects_data();
    void connects();
    void exchangesComeOutBare();
    void refusedCommandIsSentAgain();
    void silentInstrumentThenReconnect();
    void hangUpMidAnswer();
    void echoFramesTheAnswer_data();
    void echoFramesTheAnswer();
};

void tst_link_sim::connects_data()
{
    QTest::addColumn<bool>("program");
    QTest::newRow("instrument in this process") << false;
    QTest::newRow("zt7sim program") << true;
}

void tst_link_sim::connects()
{
    QFETCH(bool, program);
    Station s;
    QVERIFY2(program ? s.sim.startProgram() : s.sim.start(), qPrintable(s.sim.errorText()));
    s.choose(1);

    QCOMPARE(s.view.caption, QStringLiteral("RS232 ComPort 1 Connected"));
    QCOMPARE(s.view.captionColour, QColor(0, 255, 0));
    QVERIFY(s.link.port_connected);
    InstrumentModel model;
    const QString firmware = bareAnswer(model, QStringLiteral("VER?"));
    QVERIFY(firmware.contains(QLatin1String("PLUS")));
    QCOMPARE(s.host.caption, kTitle + QStringLiteral(" ") + firmware);
    QVERIFY(s.host.locatorEnabled);
    QVERIFY(!s.port.isOpen());
    QCOMPARE(s.sim.logLines(), (QStringList{"ATTEN?", "VER?"}));
}

void tst_link_sim::exchangesComeOutBare()
{
    Station s;
    QVERIFY2(s.sim.start(), qPrintable(s.sim.errorText()));
    s.port.setPortNumber(1);
    s.link.port_connected = true;

    const QStringList lines = {"UNIT 01", "UNIT?",    "FREQ 11778", "LOCOSC 1 A 09750", "LNB 01",
                               "FREQ?",   "BERQPSK?", "LEVANL?",    "ASLNAME?",         "MEASURE?"};
    InstrumentModel mirror;
    QStringList replies;
    for (const QString &line : lines) {
        s.link.cmd_text = line;
        s.link.send_command();
        QVERIFY2(s.link.last_exchange_done(), qPrintable(line));
        QCOMPARE(s.link.reply_text, bareAnswer(mirror, line));
        replies << s.link.reply_text;
        QVERIFY(!s.port.isOpen());
    }
    QCOMPARE(replies[1], QStringLiteral("1"));
    QCOMPARE(replies[5], QStringLiteral("11778"));
    QVERIFY(replies[6].startsWith(QLatin1String("CHBER :")) &&
            replies[6].contains(QLatin1String("\rMER   :")));
    QVERIFY(!replies[6].endsWith(u'\r'));
    QCOMPARE(replies[8].count(u'\t'), 20);
    QCOMPARE(replies[9], QStringLiteral("0"));
    QCOMPARE(s.sim.logLines(), lines);
    QCOMPARE(s.sim.received(), lines);
}

void tst_link_sim::refusedCommandIsSentAgain()
{
    Station s;
    SimOptions options;
    options.errorEvery = 2; // the firmware query is refused once
    QVERIFY2(s.sim.start(options), qPrintable(s.sim.errorText()));
    s.choose(1);

    QCOMPARE(s.view.caption, QStringLiteral("RS232 ComPort 1 Connected"));
    QVERIFY(s.link.port_connected);
    InstrumentModel model;
    QCOMPARE(s.host.caption, kTitle + QStringLiteral(" ") + bareAnswer(model, QStringLiteral("VER?")));
    QCOMPARE(s.sim.logLines(), (QStringList{"ATTEN?", "VER?", "VER?"}));
}

void tst_link_sim::silentInstrumentThenReconnect()
{
    QuietStation s;
    SimOptions options;
    options.silent = true;
    QVERIFY2(s.sim.start(options), qPrintable(s.sim.errorText()));
    const double start = s.clock.seconds();
    s.choose(1);
    const double waited = s.clock.seconds() - start;

    QCOMPARE(s.view.caption, QStringLiteral("RS232 ComPort 1 NOT Connected"));
    QCOMPARE(s.view.captionColour, QColor(255, 0, 0));
    QVERIFY(!s.link.port_connected);
    QCOMPARE(s.host.caption, kTitle + QStringLiteral(" "));
    // Three 2-s echo waits, each at most one jump longer.
    QVERIFY2(waited > 6.0 && waited < 7.0, qPrintable(QString::number(waited)));
    QCOMPARE(int(s.link.last_outcome()), int(ExchangeOutcome::NotSent)); // the firmware query

    const QStringList probes = {"ATTEN?", "", "ATTEN?", "", "ATTEN?", ""};
    // The last port reset's lone CR is written just before the exchange gives up; the
    // simulator's thread may log it a moment later.
    QTRY_COMPARE_WITH_TIMEOUT(s.sim.logLines(), probes, 2000);

    // The instrument answers again: choosing the same port brings the link back.
    s.sim.setOptions({});
    s.choose(1);
    QCOMPARE(s.view.caption, QStringLiteral("RS232 ComPort 1 Connected"));
    QVERIFY(s.link.port_connected);
    QCOMPARE(s.sim.logLines(), QStringList(probes) << "ATTEN?"
                                                   << "VER?");
}

void tst_link_sim::hangUpMidAnswer()
{
    QuietStation s;
    SimOptions options;
    options.hangupAfter = 1; // the probe's answer stops after its echo and the line vanishes
    QVERIFY2(s.sim.start(options), qPrintable(s.sim.errorText()));

    QElapsedTimer timer;
    timer.start();
    const double start = s.clock.seconds();
    const double cpuBefore = processCpuSeconds();
    s.choose(1);
    const double waitCpu = processCpuSeconds() - cpuBefore;
    const double realS = timer.elapsed() / 1000.0;
    const double waitS = s.clock.seconds() - start;

    QCOMPARE(s.view.caption, QStringLiteral("RS232 ComPort 1 NOT Connected"));
    QVERIFY(!s.link.port_connected);
    QVERIFY(!s.port.isOpen());
    QCOMPARE(s.host.caption, kTitle + QStringLiteral(" "));
    // The echo came, so the probe is not sent again; the 15-s reply time-out ends it.
    QVERIFY2(waitS > 15.0 && waitS < 16.5, qPrintable(QString::number(waitS)));
    // Every wait on the dead line sleeps its slice out instead of spinning.
    QVERIFY2(waitCpu < 0.05 * realS, qPrintable(QStringLiteral("%1 s CPU in %2 s").arg(waitCpu).arg(realS)));
    QCOMPARE(s.sim.logLines(), QStringList{"ATTEN?"});

    // Nothing is left running on the dead line: the idle event loop costs next to nothing.
    const double idleBefore = processCpuSeconds();
    QTest::qWait(250);
    const double idleCpu = processCpuSeconds() - idleBefore;
    QVERIFY2(idleCpu < 0.0125, qPrintable(QString::number(idleCpu)));
    qInfo("wait %.2f s (%.2f s real), CPU %.4f s; idle CPU %.4f s", waitS, realS, waitCpu, idleCpu);

    // Later exchanges return at once and the port stays closed.
    s.link.cmd_text = QStringLiteral("ATTEN?");
    s.link.send_command();
    QVERIFY(!s.port.isOpen());
    QVERIFY(!s.link.last_exchange_done());
}

void tst_link_sim::echoFramesTheAnswer_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("garbage before the echo")
        << "garbage"
        << "6" << int(ExchangeOutcome::Answered) << QStringList{"ATTEN?"};
    QTest::newRow("no echo: reset, tried three times")
        << "noEcho"
        << "" << int(ExchangeOutcome::NoEcho) << QStringList{"ATTEN?", "", "ATTEN?", "", "ATTEN?", ""};
}

void tst_link_sim::echoFramesTheAnswer()
{
    QFETCH(QString, fault);
    QFETCH(QString, reply);
    QFETCH(int, outcome);
    QFETCH(QStringList, log);
    QuietStation s;
    SimOptions options;
    options.garbage = fault == QLatin1String("garbage");
    options.noEcho = fault == QLatin1String("noEcho");
    QVERIFY2(s.sim.start(options), qPrintable(s.sim.errorText()));
    s.port.setPortNumber(1);
    s.link.port_connected = true;
    s.link.cmd_text = QStringLiteral("ATTEN?");

    QCOMPARE(int(s.link.send_command()), outcome);
    QCOMPARE(s.link.reply_text, reply);
    QCOMPARE(s.link.port_connected, outcome == int(ExchangeOutcome::Answered));
    QTRY_COMPARE_WITH_TIMEOUT(s.sim.logLines(), log, 2000);
}

QTEST_MAIN(tst_link_sim)
#include "tst_link_sim.moc"
