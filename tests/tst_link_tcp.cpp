// The link over a network line: the port window, the transport and the status strip's Reconnect
// against the simulated instrument listening on 127.0.0.1, as a serial-to-network server in raw
// mode would, through the program's own port (the router and its network line).

#include "fixtures/capturing_printer.h"
#include "fixtures/jump_clock.h"
#include "fixtures/port_station.h"
#include "fixtures/queued_dialogs.h"
#include "fixtures/recording_link_view.h"
#include "fixtures/recording_port_host.h"
#include "fixtures/sim_fixture.h"
#include "link/clock.h"
#include "link/modulo1.h"
#include "link/network_address.h"
#include "link/port_router.h"
#include "shell/app_context.h"
#include "shell/port_setting.h"
#include "shell/zt7mdi.h"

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

namespace {

const QString kTitle = QStringLiteral("QEV ZT7_03 REMOTE CONTROL");
// The firmware answer of the simulated instrument.
const QString kFirmware = QStringLiteral("V3.0.0 ZT7 PLUS");

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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

using Station = zt7::test::PortStation<PortRouter>;
using QuietStation = zt7::test::QuietPortStation<PortRouter>;

// The main window as main() builds it, started in a folder of its own, on the network line.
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
    PortRouter port;
    JumpingPort jumping{port, clock};
    ZT7MDI frame;
    Modulo1 link{jumping, clock, frame};
    QueuedDialogs dialogs;
    CapturingPrinter printer;
    AppContext ctx{link, clock, dialogs, printer};
};

} // namespace

class tst_link_tcp : public QObject
{
    Q_OBJECT
private slots:
    void addresses_data();
    void addresses();
    void connects_data();
    void connects();
    void oneConnectionForTheSession();
    void whatCameBetweenExchangesIsDropped();
    void refusedCommandIsSentAgain();
    void silentInstrumentThenReconnect();
    void hangUpMidAnswer();
    void refusedAddress();
    void reconnectFromTheStatusStrip();
};

void tst_link_tcp::addresses_data()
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

void tst_link_tcp::addresses()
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

void tst_link_tcp::connects_data()
{
    QTest::addColumn<bool>("program");
    QTest::newRow("instrument in this process") << false;
    QTest::newRow("zt7sim --tcp") << true;
}

void tst_link_tcp::connects()
{
    QFETCH(bool, program);
    Station s;
    QVERIFY2(program ? s.sim.startProgramTcp() : s.sim.startTcp(), qPrintable(s.sim.errorText()));
    QVERIFY(s.sim.devicePath().startsWith(QLatin1String("tcp://127.0.0.1:")));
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

// The transport opens and closes its port around every attempt; the server sees one
// connection all the same, and the answers come out as over a serial line.
void tst_link_tcp::oneConnectionForTheSession()
{
    Station s;
    QVERIFY2(s.sim.startTcp(), qPrintable(s.sim.errorText()));
    s.choose(1);
    QVERIFY(s.link.port_connected);

    const QStringList lines = {"UNIT 01", "UNIT?", "FREQ 11778", "FREQ?", "BERQPSK?", "MEASURE?"};
    QStringList replies;
    for (const QString &line : lines) {
        s.link.cmd_text = line;
        s.link.send_command();
        QVERIFY2(s.link.last_exchange_done(), qPrintable(line));
        replies << s.link.reply_text;
        QVERIFY(!s.port.isOpen());
    }
    QCOMPARE(replies[0], QStringLiteral("OK"));
    QCOMPARE(replies[1], QStringLiteral("1"));
    QCOMPARE(replies[2], QStringLiteral("OK"));
    QCOMPARE(replies[3], QStringLiteral("11778"));
    QVERIFY(replies[4].startsWith(QLatin1String("CHBER :")) && !replies[4].endsWith(u'\r'));
    QCOMPARE(replies[5], QStringLiteral("0"));
    QCOMPARE(s.sim.server().tcpConnections(), 1);
    QVERIFY(s.port.network().isConnected());

    // Choosing the port again starts afresh, with a connection of its own.
    s.choose(1);
    QVERIFY(s.link.port_connected);
    QCOMPARE(s.sim.server().tcpConnections(), 2);
    QCOMPARE(s.sim.logLines(), QStringList({"ATTEN?", "VER?"}) + lines + QStringList({"ATTEN?", "VER?"}));
}

// An answer the transport did not wait for (it gave up on the exchange) reaches the socket
// after the exchange; the next exchange must not read it as its own.
void tst_link_tcp::whatCameBetweenExchangesIsDropped()
{
    Station s;
    QVERIFY2(s.sim.startTcp(), qPrintable(s.sim.errorText()));
    s.port.setPortNumber(1);
    NetworkPortService &line = s.port.network();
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

void tst_link_tcp::refusedCommandIsSentAgain()
{
    Station s;
    SimOptions options;
    options.errorEvery = 2; // the firmware query is refused once
    QVERIFY2(s.sim.startTcp(options), qPrintable(s.sim.errorText()));
    s.choose(1);

    QCOMPARE(s.view.caption, QStringLiteral("RS232 ComPort 1 Connected"));
    QVERIFY(s.link.port_connected);
    QCOMPARE(s.host.caption, kTitle + QStringLiteral(" ") + kFirmware);
    QCOMPARE(s.sim.logLines(), (QStringList{"ATTEN?", "VER?", "VER?"}));
    QCOMPARE(s.sim.server().tcpConnections(), 1);
}

void tst_link_tcp::silentInstrumentThenReconnect()
{
    QuietStation s;
    SimOptions options;
    options.silent = true;
    QVERIFY2(s.sim.startTcp(options), qPrintable(s.sim.errorText()));
    const double start = s.clock.seconds();
    s.choose(1);
    const double waited = s.clock.seconds() - start;

    QCOMPARE(s.view.caption, QStringLiteral("RS232 ComPort 1 NOT Connected"));
    QCOMPARE(s.view.captionColour, QColor(255, 0, 0));
    QVERIFY(!s.link.port_connected);
    QCOMPARE(s.host.caption, kTitle + QStringLiteral(" "));
    // Three 2-s echo waits, each at most one jump longer.
    QVERIFY2(waited > 6.0 && waited < 7.0, qPrintable(QString::number(waited)));
    const QStringList probes = {"ATTEN?", "", "ATTEN?", "", "ATTEN?", ""};
    QTRY_COMPARE_WITH_TIMEOUT(s.sim.logLines(), probes, 2000);
    // The port resets of the transport are no new connections.
    QCOMPARE(s.sim.server().tcpConnections(), 1);

    s.sim.setOptions({});
    s.choose(1);
    QCOMPARE(s.view.caption, QStringLiteral("RS232 ComPort 1 Connected"));
    QVERIFY(s.link.port_connected);
    QCOMPARE(s.sim.logLines(), QStringList(probes) << "ATTEN?"
                                                   << "VER?");
}

void tst_link_tcp::hangUpMidAnswer()
{
    QuietStation s;
    SimOptions options;
    options.hangupAfter = 1; // the probe's answer stops after its echo and the server hangs up
    QVERIFY2(s.sim.startTcp(options), qPrintable(s.sim.errorText()));

    QElapsedTimer timer;
    timer.start();
    const double start = s.clock.seconds();
    const double cpuBefore = processCpuSeconds();
    s.choose(1);
    const double waitCpu = processCpuSeconds() - cpuBefore;
    const double realS = timer.elapsed() / 1000.0;
    const double waitS = s.clock.seconds() - start;

    QCOMPARE(s.view.caption, QStringLiteral("RS232 ComPort 1 NOT Connected"));
    QCOMPARE(s.view.captionColour, QColor(255, 0, 0));
    QVERIFY(!s.link.port_connected);
    QVERIFY(!s.port.isOpen());
    QVERIFY(!s.port.network().isConnected());
    QCOMPARE(s.host.caption, kTitle + QStringLiteral(" "));
    // The echo came, so the probe is not sent again; the 15-s reply time-out ends it.
    QVERIFY2(waitS > 15.0 && waitS < 16.5, qPrintable(QString::number(waitS)));
    // Every wait on the closed connection sleeps its slice out instead of spinning.
    QVERIFY2(waitCpu < 0.05 * realS, qPrintable(QStringLiteral("%1 s CPU in %2 s").arg(waitCpu).arg(realS)));
    QCOMPARE(s.sim.logLines(), QStringList{"ATTEN?"});

    // Nothing is left running on the dead connection: the idle event loop costs next to nothing.
    const double idleBefore = processCpuSeconds();
    QTest::qWait(250);
    const double idleCpu = processCpuSeconds() - idleBefore;
    QVERIFY2(idleCpu < 0.0125, qPrintable(QString::number(idleCpu)));
    qInfo("wait %.2f s (%.2f s real), CPU %.4f s; idle CPU %.4f s", waitS, realS, waitCpu, idleCpu);

    // Later exchanges return at once, without connecting again.
    s.link.cmd_text = QStringLiteral("ATTEN?");
    s.link.send_command();
    QVERIFY(!s.link.last_exchange_done());
    QCOMPARE(s.sim.server().tcpConnections(), 1);
}

// Nobody listens at the address: the operator hears so at once, and no probe runs.
void tst_link_tcp::refusedAddress()
{
    const quint16 free = closedPort();
    QVERIFY(free != 0);
    const QString address = QStringLiteral("tcp://127.0.0.1:") + QString::number(free);
    const EnvGuard com4("ZT7_COM4", address.toLatin1());
    QuietStation s;
    s.link.port_connected = true;
    const double start = s.clock.seconds();
    s.choose(4);

    QCOMPARE(s.view.caption, QStringLiteral("RS232 ComPort 4 NOT Connected"));
    QCOMPARE(s.view.captionColour, QColor(255, 0, 0));
    QVERIFY(!s.link.port_connected);
    QVERIFY(!s.port.isOpen());
    QCOMPARE(s.host.caption, kTitle);
    QVERIFY(s.host.languages.isEmpty()); // no probe ran, so the language was left alone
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
void tst_link_tcp::reconnectFromTheStatusStrip()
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

    f.link.cmd_text = QStringLiteral("FREQ?");
    f.link.send_command();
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
    QCOMPARE(f.ctx.language, 0);
    QVERIFY(f.frame.cmdinglese->isChecked());
    QCOMPARE(f.frame.windowTitle(),
             kTitle + QStringLiteral(" ") + kFirmware + QStringLiteral(" ") + kFirmware);
    QCOMPARE(f.sim.logLines(), (QStringList{"ATTEN?", "VER?", "FREQ?", "ATTEN?", "VER?"}));
    QCOMPARE(f.sim.server().tcpConnections(), 2);
}

QTEST_MAIN(tst_link_tcp)
#include "tst_link_tcp.moc"
