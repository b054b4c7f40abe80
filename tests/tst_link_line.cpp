// The link over a real line to the simulated instrument, through the program's own port: a
// pseudo-terminal read as the terminal device it is, or a network connection to 127.0.0.1 as to a
// serial-to-network server in raw mode. What the port window, the transport and the status
// strip's Reconnect do with a live line, and what the instrument logs as received. Behaviour
// both lines share runs on both; what only one kind of line has (addresses, one connection for
// the session, a refused address, a connection closed by the other side) runs on that one.

#include "fixtures/capturing_printer.h"
#include "fixtures/env_guard.h"
#include "fixtures/jump_clock.h"
#include "fixtures/jumping_port.h"
#include "fixtures/port_station.h"
#include "fixtures/queued_dialogs.h"
#include "fixtures/sim_fixture.h"
#include "frame/port_setting.h"
#include "frame/zt7mdi.h"
#include "instrument_model.h"
#include "kit/app_context.h"
#include "lines/linked_lines.h"
#include "link/modulo1.h"
#include "link/network_address.h"
#include "link/port_router.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <sys/resource.h>

using namespace zt7;
using namespace zt7::test;

Q_DECLARE_METATYPE(zt7::test::LineKind)

namespace {

const QString kTitle = QStringLiteral("QEV ZT7_03 REMOTE CONTROL");
// The firmware answer of the simulated instrument.
const QString kFirmware = QStringLiteral("V3.0.0 ZT7 PLUS");

constexpr LineKind Serial = LineKind::Serial;
constexpr LineKind Network = LineKind::Network;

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

// A TCP port of 127.0.0.1 that nothing listens on: taken from the system, then let go.
quint16 closedPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// One row for each kind of line.
void bothLines()
{
    QTest::addColumn<LineKind>("kind");
    QTest::newRow("serial line") << Serial;
    QTest::newRow("network line") << Network;
}

// The main window as main() builds it, started in a folder of its own, on the program's port.
struct Frame
{
    Frame()
    {
        oldFolder = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    ~Frame()
    {
        frame.unloadAll();
        QDir::setCurrent(oldFolder);
    }

    SimFixture sim;
    QTemporaryDir dir;
    QString oldFolder;
    JumpClock clock;
    PortRouter port{linked_lines()};
    JumpingPort jumping{port, clock};
    ZT7MDI frame;
    Modulo1 link{jumping, clock, frame, command_needs};
    QueuedDialogs dialogs;
    CapturingPrinter printer;
    AppContext ctx{link, clock, dialogs, printer};
};

} // namespace

class tst_link_line : public QObject
{
    Q_OBJECT
private slots:
    void connects_data();
    void connects();
    void exchangesComeOutBare_data() { bothLines(); }
    void exchangesComeOutBare();
    void refusedCommandIsSentAgain_data() { bothLines(); }
    void refusedCommandIsSentAgain();
    void silentInstrumentThenReconnect_data() { bothLines(); }
    void silentInstrumentThenReconnect();
    void hangUpMidAnswer_data();
    void hangUpMidAnswer();
    void echoFramesTheAnswer_data();
    void echoFramesTheAnswer();

    // The network line's own.
    void addresses_data();
    void addresses();
    void whatCameBetweenExchangesIsDropped();
    void refusedAddress();
    void reconnectFromTheStatusStrip();
};

void tst_link_line::connects_data()
{
    QTest::addColumn<LineKind>("kind");
    QTest::addColumn<bool>("program");
    QTest::newRow("serial line, instrument in this process") << Serial << false;
    QTest::newRow("serial line, zt7sim program") << Serial << true;
    QTest::newRow("network line, instrument in this process") << Network << false;
    QTest::newRow("network line, zt7sim --tcp") << Network << true;
}

void tst_link_line::connects()
{
    QFETCH(LineKind, kind);
    QFETCH(bool, program);
    PortStation s;
    QVERIFY2(program ? s.startProgram(kind) : s.start(kind), qPrintable(s.sim.errorText()));
    QCOMPARE(s.sim.devicePath().startsWith(QLatin1String("tcp://127.0.0.1:")), kind == Network);
    s.choose(1);

    QCOMPARE(s.view.caption, QStringLiteral("RS232 ComPort 1 Connected"));
    QCOMPARE(s.view.captionColour, QColor(0, 255, 0));
    QVERIFY(s.link.port_connected);
    QCOMPARE(s.host.caption, kTitle + QStringLiteral(" ") + kFirmware);
    QVERIFY(s.host.locatorEnabled);
    QCOMPARE(s.window.device_label->text(), QStringLiteral("Device: ") + s.sim.devicePath());
    QVERIFY(!s.port.isOpen());
    QCOMPARE(s.sim.logLines(), (QStringList{"ATTEN?", "VER?"}));
}

// The transport opens and closes its port around every attempt; the answers come out bare, as
// the instrument model writes them, and a network server sees one connection all the same.
void tst_link_line::exchangesComeOutBare()
{
    QFETCH(LineKind, kind);
    PortStation s;
    QVERIFY2(s.start(kind), qPrintable(s.sim.errorText()));
    s.choose(1);
    QVERIFY(s.link.port_connected);

    const QStringList probe = {"ATTEN?", "VER?"};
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
    QCOMPARE(replies[0], QStringLiteral("OK"));
    QCOMPARE(replies[1], QStringLiteral("1"));
    QCOMPARE(replies[2], QStringLiteral("OK"));
    QCOMPARE(replies[5], QStringLiteral("11778"));
    QVERIFY(replies[6].startsWith(QLatin1String("CHBER :")) &&
            replies[6].contains(QLatin1String("\rMER   :")));
    QVERIFY(!replies[6].endsWith(u'\r'));
    QCOMPARE(replies[8].count(u'\t'), 20);
    QCOMPARE(replies[9], QStringLiteral("0"));
    QCOMPARE(s.sim.logLines(), probe + lines);
    QCOMPARE(s.sim.received(), probe + lines);
    if (kind == Network) {
        QCOMPARE(s.sim.server().tcpConnections(), 1);
        QVERIFY(s.port.network() && s.port.network()->isConnected());
    }

    // Choosing the port again starts afresh, a network line with a connection of its own.
    s.choose(1);
    QVERIFY(s.link.port_connected);
    QCOMPARE(s.sim.logLines(), probe + lines + probe);
    if (kind == Network)
        QCOMPARE(s.sim.server().tcpConnections(), 2);
}

void tst_link_line::refusedCommandIsSentAgain()
{
    QFETCH(LineKind, kind);
    PortStation s;
    SimOptions options;
    options.errorEvery = 2; // the firmware query is refused once
    QVERIFY2(s.start(kind, options), qPrintable(s.sim.errorText()));
    s.choose(1);

    QCOMPARE(s.view.caption, QStringLiteral("RS232 ComPort 1 Connected"));
    QVERIFY(s.link.port_connected);
    QCOMPARE(s.host.caption, kTitle + QStringLiteral(" ") + kFirmware);
    QCOMPARE(s.sim.logLines(), (QStringList{"ATTEN?", "VER?", "VER?"}));
    if (kind == Network)
        QCOMPARE(s.sim.server().tcpConnections(), 1);
}

void tst_link_line::silentInstrumentThenReconnect()
{
    QFETCH(LineKind, kind);
    QuietPortStation s;
    SimOptions options;
    options.silent = true;
    QVERIFY2(s.start(kind, options), qPrintable(s.sim.errorText()));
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
    // The port resets of the transport are no new connections.
    if (kind == Network)
        QCOMPARE(s.sim.server().tcpConnections(), 1);

    // The instrument answers again: choosing the same port brings the link back.
    s.sim.setOptions({});
    s.choose(1);
    QCOMPARE(s.view.caption, QStringLiteral("RS232 ComPort 1 Connected"));
    QVERIFY(s.link.port_connected);
    QCOMPARE(s.sim.logLines(), QStringList(probes) << "ATTEN?"
                                                   << "VER?");
}

void tst_link_line::hangUpMidAnswer_data()
{
    QTest::addColumn<LineKind>("kind");
    QTest::addColumn<QString>("command");
    QTest::addColumn<double>("minWaitS");
    QTest::addColumn<double>("maxWaitS");
    QTest::addColumn<QStringList>("told");
    // The echo came, so the probe is not sent again; the 15-s reply time-out ends it.
    QTest::newRow("serial line, probe") << Serial << "ATTEN?" << 15.0 << 16.5 << QStringList{};
    // A network server that closes the connection after the echo: the rest of the answer can
    // never come. That is a lost link at once, said as such, not an answer that came too
    // slowly after the whole time-out (of 15 s, or 240 s for the logger listing): the port
    // choice's drain and the exchange up to the close.
    QTest::newRow("network line, probe")
        << Network << "ATTEN?" << 0.0 << 1.0 << QStringList{"closed: ATTEN?"};
    QTest::newRow("network line, logger listing")
        << Network << "DATAOUT" << 0.0 << 1.0 << QStringList{"closed: DATAOUT"};
}

void tst_link_line::hangUpMidAnswer()
{
    QFETCH(LineKind, kind);
    QFETCH(QString, command);
    QFETCH(double, minWaitS);
    QFETCH(double, maxWaitS);
    QFETCH(QStringList, told);
    QuietPortStation s;
    SimOptions options;
    const bool probe = command == QLatin1String("ATTEN?");
    // The line stops after the echo of the probe's own answer, or of the first one after it.
    options.hangupAfter = probe ? 1 : 3;
    QVERIFY2(s.start(kind, options), qPrintable(s.sim.errorText()));
    if (!probe) {
        s.choose(1);
        QVERIFY(s.link.port_connected);
        s.view.clearRecords();
    }

    QElapsedTimer timer;
    timer.start();
    const double start = s.clock.seconds();
    const double cpuBefore = processCpuSeconds();
    if (probe) {
        s.choose(1);
    } else {
        s.link.cmd_text = command;
        QCOMPARE(int(s.link.send_command()), int(ExchangeOutcome::LinkLost));
    }
    const double waitCpu = processCpuSeconds() - cpuBefore;
    const double realS = timer.elapsed() / 1000.0;
    const double waitS = s.clock.seconds() - start;

    QCOMPARE(s.view.caption, QStringLiteral("RS232 ComPort 1 NOT Connected"));
    QCOMPARE(s.view.captionColour, QColor(255, 0, 0));
    QVERIFY(!s.link.port_connected);
    QVERIFY(!s.port.isOpen());
    QCOMPARE(s.view.endlessReplies, told);
    if (probe)
        QCOMPARE(s.host.caption, kTitle + QStringLiteral(" "));
    QVERIFY2(waitS > minWaitS && waitS < maxWaitS, qPrintable(QStringLiteral("%1 s on the line").arg(waitS)));
    // Every wait on the dead line sleeps its slice out instead of spinning; a closed connection
    // ends at once, with nothing spinning meanwhile either.
    if (kind == Serial)
        QVERIFY2(waitCpu < 0.05 * realS,
                 qPrintable(QStringLiteral("%1 s CPU in %2 s").arg(waitCpu).arg(realS)));
    else
        QVERIFY2(waitCpu < 0.05, qPrintable(QStringLiteral("%1 s CPU in %2 s").arg(waitCpu).arg(realS)));
    QCOMPARE(s.sim.logLines(), probe ? QStringList{command} : QStringList({"ATTEN?", "VER?", command}));
    if (kind == Network)
        QVERIFY(s.port.network() && !s.port.network()->isConnected());

    // Nothing is left running on the dead line: the idle event loop costs next to nothing.
    const double idleBefore = processCpuSeconds();
    QTest::qWait(250);
    const double idleCpu = processCpuSeconds() - idleBefore;
    QVERIFY2(idleCpu < 0.0125, qPrintable(QString::number(idleCpu)));
    qInfo("%s: lost after %.2f s (%.2f s real), CPU %.4f s; idle CPU %.4f s", qPrintable(command), waitS,
          realS, waitCpu, idleCpu);

    // Later exchanges return at once, the port stays closed, and a network line is not
    // connected again.
    s.link.cmd_text = QStringLiteral("ATTEN?");
    s.link.send_command();
    QVERIFY(!s.port.isOpen());
    QVERIFY(!s.link.last_exchange_done());
    if (kind == Network)
        QCOMPARE(s.sim.server().tcpConnections(), 1);
}

void tst_link_line::echoFramesTheAnswer_data()
{
    QTest::addColumn<LineKind>("kind");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QStringList>("log");
    for (const LineKind kind : {Serial, Network}) {
        const char *line = kind == Serial ? "serial line" : "network line";
        QTest::addRow("%s, garbage before the echo", line)
            << kind << "garbage"
            << "6" << int(ExchangeOutcome::Answered) << QStringList{"ATTEN?"};
        QTest::addRow("%s, no echo: reset, tried three times", line)
            << kind << "noEcho"
            << "" << int(ExchangeOutcome::NoEcho) << QStringList{"ATTEN?", "", "ATTEN?", "", "ATTEN?", ""};
    }
}

void tst_link_line::echoFramesTheAnswer()
{
    QFETCH(LineKind, kind);
    QFETCH(QString, fault);
    QFETCH(QString, reply);
    QFETCH(int, outcome);
    QFETCH(QStringList, log);
    QuietPortStation s;
    SimOptions options;
    options.garbage = fault == QLatin1String("garbage");
    options.noEcho = fault == QLatin1String("noEcho");
    QVERIFY2(s.start(kind, options), qPrintable(s.sim.errorText()));
    s.port.setPortNumber(1);
    s.link.port_connected = true;
    s.link.cmd_text = QStringLiteral("ATTEN?");

    QCOMPARE(int(s.link.send_command()), outcome);
    QCOMPARE(s.link.reply_text, reply);
    QCOMPARE(s.link.port_connected, outcome == int(ExchangeOutcome::Answered));
    QTRY_COMPARE_WITH_TIMEOUT(s.sim.logLines(), log, 2000);
}

void tst_link_line::addresses_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("network");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("address") << "tcp://192.168.1.50:4001" << true << true << "192.168.1.50" << 4001;
    QTest::newRow("name") << "tcp://rooftop-box.local:23" << true << true << "rooftop-box.local" << 23;
    QTest::newRow("IPv6 in brackets") << "tcp://[::1]:2000" << true << true << "::1" << 2000;
    QTest::newRow("scheme in capitals") << "TCP://10.0.0.1:7000" << true << true << "10.0.0.1" << 7000;
    QTest::newRow("highest port") << "tcp://h:65535" << true << true << "h" << 65535;
    QTest::newRow("no port") << "tcp://192.168.1.50" << true << false << "" << 0;
    QTest::newRow("empty port") << "tcp://192.168.1.50:" << true << false << "" << 0;
    QTest::newRow("port 0") << "tcp://192.168.1.50:0" << true << false << "" << 0;
    QTest::newRow("port too high") << "tcp://192.168.1.50:65536" << true << false << "" << 0;
    QTest::newRow("port not a number") << "tcp://192.168.1.50:40x1" << true << false << "" << 0;
    QTest::newRow("signed port") << "tcp://192.168.1.50:+4001" << true << false << "" << 0;
    QTest::newRow("no host") << "tcp://:4001" << true << false << "" << 0;
    QTest::newRow("IPv6 without brackets") << "tcp://::1:2000" << true << false << "" << 0;
    QTest::newRow("path after the port") << "tcp://h:4001/x" << true << false << "" << 0;
    QTest::newRow("serial device") << "/dev/ttyUSB0" << false << false << "" << 0;
    QTest::newRow("another scheme") << "udp://h:4001" << false << false << "" << 0;
}

void tst_link_line::addresses()
{
    QFETCH(QString, device);
    QFETCH(bool, network);
    QFETCH(bool, valid);
    QFETCH(QString, host);
    QFETCH(int, port);
    QCOMPARE(is_network_device(device), network);
    const std::optional<NetworkAddress> address = parse_network_address(device);
    QCOMPARE(address.has_value(), valid);
    if (valid) {
        QCOMPARE(address->host, host);
        QCOMPARE(int(address->port), port);
    }
}

// An answer the transport did not wait for (it gave up on the exchange) reaches the socket
// after the exchange; the next exchange must not read it as its own.
void tst_link_line::whatCameBetweenExchangesIsDropped()
{
    PortStation s;
    QVERIFY2(s.start(Network), qPrintable(s.sim.errorText()));
    s.port.setPortNumber(1);
    QVERIFY(s.port.network());
    NetworkLine &line = *s.port.network();
    QVERIFY(s.port.open());
    QVERIFY(s.port.write("VER?\r"));
    QTRY_VERIFY_WITH_TIMEOUT(line.waitForData(20), 5000);
    s.port.close();

    QVERIFY(s.port.open());
    QCOMPARE(s.port.readAll(), QByteArray());
    s.port.close();
    s.link.port_connected = true;
    s.link.cmd_text = QStringLiteral("UNIT?");
    s.link.send_command();
    QVERIFY(s.link.last_exchange_done());
    QCOMPARE(s.link.reply_text, QStringLiteral("0"));
    QCOMPARE(s.sim.server().tcpConnections(), 1);
}

// Nobody listens at the address: the operator hears so at once, and no probe runs.
void tst_link_line::refusedAddress()
{
    const quint16 free = closedPort();
    QVERIFY(free != 0);
    const QString address = QStringLiteral("tcp://127.0.0.1:") + QString::number(free);
    const EnvGuard com4("ZT7_COM4", address.toLatin1());
    QuietPortStation s;
    s.link.port_connected = true;
    const double start = s.clock.seconds();
    s.choose(4);

    QCOMPARE(s.view.caption, QStringLiteral("RS232 ComPort 4 NOT Connected"));
    QCOMPARE(s.view.captionColour, QColor(255, 0, 0));
    QVERIFY(!s.link.port_connected);
    QVERIFY(!s.port.isOpen());
    QCOMPARE(s.host.caption, kTitle);
    // The address names a device: the switch to English comes before the line is opened, as
    // for any line that does not answer.
    QCOMPARE(s.host.languages, QList<Language>{Language::English});
    QVERIFY2(s.clock.seconds() - start < 0.5, qPrintable(QString::number(s.clock.seconds() - start)));
    QCOMPARE(s.host.told.size(), 1);
    QCOMPARE(s.host.told.first().first, QStringLiteral("Error"));
    QCOMPARE(s.host.told.first().second,
             QStringLiteral("The network line ") + address +
                 QStringLiteral(" cannot be reached (Connection refused). Check that the serial-to-network "
                                "server is on and that its address and port are right."));
}

// After the link is lost the status strip offers Reconnect, which probes the last chosen port
// again: the switch to English, "ATTEN?" and "VER?", and the firmware answer in the title.
void tst_link_line::reconnectFromTheStatusStrip()
{
    Frame f;
    SimOptions options;
    options.hangupAfter = 3; // the third answer (the first exchange after the probe) breaks off
    QVERIFY2(f.sim.startTcp(options, 2), qPrintable(f.sim.errorText()));
    QVERIFY(f.frame.MDIForm_Load(f.ctx, f.jumping));
    f.frame.registerWindow(QStringLiteral("setport"), [&](QWidget *parent) {
        return new port_setting(f.link, f.jumping, f.frame, f.frame, parent);
    });
    f.frame.show();
    QVERIFY(f.frame.cmdreconnect->isHidden());
    QCOMPARE(f.frame.cmdreconnect->text(), QStringLiteral("Riconnetti"));

    f.frame.barracomandi_ButtonClick(QStringLiteral("setport"));
    auto *window = qobject_cast<port_setting *>(f.frame.openForm(QStringLiteral("setport")));
    QVERIFY(window);
    window->porta->setCurrentIndex(1);
    emit window->porta->activated(1);
    QCOMPARE(f.frame.port_state->text(), QStringLiteral("RS232 ComPort 2 Connected"));
    QVERIFY(f.frame.cmdreconnect->isHidden());

    f.dialogs.queueMessage(MsgResult::Ok);
    f.link.cmd_text = QStringLiteral("FREQ?");
    f.link.send_command();
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(
        f.dialogs.messages()[0].text,
        QStringLiteral("The network line was closed by the other side: the answer to \"FREQ?\" cannot come. "
                       "The link is lost: check the serial-to-network server, then choose the port again or "
                       "press Reconnect."));
    QCOMPARE(f.frame.port_state->text(), QStringLiteral("RS232 ComPort 2 NOT Connected"));
    QCOMPARE(f.frame.portStateColour(), QColor(255, 0, 0));
    QVERIFY(f.frame.cmdreconnect->isVisible());
    // The probe switched the messages to English; the operator goes back to Italian.
    QCOMPARE(f.frame.cmdreconnect->text(), QStringLiteral("Reconnect"));
    f.frame.cmditaliano_Click();
    QCOMPARE(f.frame.cmdreconnect->text(), QStringLiteral("Riconnetti"));
    QCOMPARE(f.frame.cmdreconnect->accessibleName(), QStringLiteral("Riconnetti"));

    QTest::mouseClick(f.frame.cmdreconnect, Qt::LeftButton);
    QCOMPARE(f.frame.port_state->text(), QStringLiteral("RS232 ComPort 2 Connected"));
    QCOMPARE(f.frame.portStateColour(), QColor(0, 255, 0));
    QVERIFY(f.link.port_connected);
    QVERIFY(f.frame.cmdreconnect->isHidden());
    QCOMPARE(f.ctx.language, Language::English);
    QVERIFY(f.frame.cmdinglese->isChecked());
    // Reconnect repeats the probe of the link only: the caption keeps the one firmware answer
    // of the port choice, and the report names it once.
    QCOMPARE(f.frame.windowTitle(), kTitle + QStringLiteral(" ") + kFirmware);
    QCOMPARE(f.frame.firmwareAnswer(), kFirmware);
    QCOMPARE(f.sim.logLines(), (QStringList{"ATTEN?", "VER?", "FREQ?", "ATTEN?", "VER?"}));
    QCOMPARE(f.sim.server().tcpConnections(), 2);
    QVERIFY2(!f.dialogs.unexpected(), qPrintable(f.dialogs.unexpectedText()));
}

QTEST_MAIN(tst_link_line)
#include "tst_link_line.moc"
