// The link against hostile lines of the tests' own, over the network (a serial-to-network server
// on 127.0.0.1) and on a pseudo-terminal, through the program's own port: a late answer waiting
// when the line opens, a flood past the 64 MB cut, and a connection closed in the middle of a
// satellite block.

#include "fixtures/env_guard.h"
#include "fixtures/line_server.h"
#include "fixtures/port_station.h"
#include "fixtures/process_memory.h"
#include "jobs/port_probe.h"
#include "link/modulo1.h"
#include "link/port_router.h"

#include <QTest>

#include <sys/resource.h>

using namespace zt7;
using namespace zt7::test;

Q_DECLARE_METATYPE(zt7::test::LineServer::Kind)

namespace {

const QString kTitle = QStringLiteral("QEV ZT7_03 REMOTE CONTROL");
const QString kFirmware = QStringLiteral("V3.0.0 ZT7 PLUS");

using Station = PortStation;

// CPU time of the calling thread: the program's own, without the server's thread.
double threadCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

class tst_link_hostile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void staleAnswerBeforeTheProbe_data();
    void staleAnswerBeforeTheProbe();
    void floodEndsTheLine_data();
    void floodEndsTheLine();
    void connectionClosedDuringABlock();
    void connectionClosedBetweenExchanges();

private:
    std::unique_ptr<EnvGuard> com1_;
};

void tst_link_hostile::init()
{
    com1_ = std::make_unique<EnvGuard>("ZT7_COM1");
}

void tst_link_hostile::staleAnswerBeforeTheProbe_data()
{
    QTest::addColumn<LineServer::Kind>("kind");
    QTest::newRow("network line") << LineServer::Kind::Tcp;
    QTest::newRow("serial line") << LineServer::Kind::Pty;
}

// The instrument's late "OK" for a command cut off before reaches the line just after it opens,
// ahead of the echo of the probe: read as the probe's answer it is an empty one, and a live
// instrument shows as "NOT Connected".
void tst_link_hostile::staleAnswerBeforeTheProbe()
{
    QFETCH(LineServer::Kind, kind);
    LineServer server;
    LineServer::Behaviour late;
    late.stale = "OK\r";
    late.staleDelayMs = 50;
    QVERIFY2(server.start(kind, late), qPrintable(server.errorText()));
    com1_->set(server.device().toLocal8Bit());
    Station s;

    s.choose(1);
    QCOMPARE(server.staleSent(), 1);
    QCOMPARE(s.view.caption, QStringLiteral("RS232 ComPort 1 Connected"));
    QCOMPARE(s.view.captionColour, QColor(0, 255, 0));
    QVERIFY(s.link.port_connected);
    QCOMPARE(s.host.caption, kTitle + QStringLiteral(" ") + kFirmware);
    QCOMPARE(server.lines(), (QStringList{"ATTEN?", "VER?"}));
    if (kind == LineServer::Kind::Tcp)
        QCOMPARE(server.sessions(), 1); // the drain ran on the connection the probe used

    // The line is lost and comes back with another late answer waiting: Reconnect throws it
    // away the same way, and leaves the caption as it is.
    s.link.port_disconnected();
    server.armStale();
    reconnect_port(s.link, s.port, s.view, s.host);
    QCOMPARE(server.staleSent(), 2);
    QCOMPARE(s.view.caption, QStringLiteral("RS232 ComPort 1 Connected"));
    QVERIFY(s.link.port_connected);
    QCOMPARE(s.host.caption, kTitle + QStringLiteral(" ") + kFirmware);
    QCOMPARE(s.host.firmware, kFirmware);
    QCOMPARE(server.lines(), (QStringList{"ATTEN?", "VER?", "ATTEN?", "VER?"}));
    if (kind == LineServer::Kind::Tcp)
        QCOMPARE(server.sessions(), 2);
}

void tst_link_hostile::floodEndsTheLine_data()
{
    QTest::addColumn<LineServer::Kind>("kind");
    QTest::newRow("network line") << LineServer::Kind::Tcp;
    QTest::newRow("pseudo-terminal") << LineServer::Kind::Pty;
}

// An instrument that echoes the listing command and then never stops: the answer is cut at
// 64 MB and the link declared lost. Then an event loop runs (the message box that says so runs
// one): the line must be ended for real, or Qt reads the flood on into memory behind it.
void tst_link_hostile::floodEndsTheLine()
{
    QFETCH(LineServer::Kind, kind);
    LineServer server;
    LineServer::Behaviour flood;
    flood.flood = "0001 011 18/12/26 12:00:00 11778.0 09750  67.4 dBuV 12.3\r";
    QVERIFY2(server.start(kind, flood), qPrintable(server.errorText()));
    com1_->set(server.device().toLocal8Bit());
    Station s;
    s.port.setPortNumber(1);
    s.link.port_connected = true;
    s.link.cmd_text = QStringLiteral("DATAOUT");

    QVERIFY(resetPeakMemory());
    const double before = statusMb("VmRSS:");
    QCOMPARE(int(s.link.send_command()), int(ExchangeOutcome::TooLong));
    const double peak = statusMb("VmHWM:");
    QCOMPARE(s.view.endlessReplies, QStringList{"too long: DATAOUT"});
    QVERIFY(!s.link.port_connected);
    QVERIFY(s.link.reply_text.isEmpty());

    const double atCut = statusMb("VmRSS:");
    const double cpuBefore = threadCpuSeconds();
    QTest::qWait(1000);
    const double cpu = threadCpuSeconds() - cpuBefore;
    const double after = statusMb("VmRSS:");
    qInfo("flood: %.0f MB sent; memory %.0f MB before, peak %.0f MB, %.0f MB at the cut, %.0f MB a second "
          "later; CPU in that second %.3f s",
          double(server.flooded()) / 1e6, before, peak, atCut, after, cpu);
    QVERIFY(server.floodEnded()); // the server has seen the line end
    QVERIFY(!s.port.isOpen());
    if (kind == LineServer::Kind::Tcp)
        QVERIFY(s.port.network() && !s.port.network()->isConnected());
    // What is left after the cut is what was there before it: the reply is gone, and nothing
    // grows in its place.
    QVERIFY2(after - before < 32, qPrintable(QStringLiteral("%1 MB -> %2 MB").arg(before).arg(after)));
    // The reply is collected as bytes, one a character, and never copied into a larger block as
    // it grows: the 64 MB at the cut, and each read of the line adds at most a little to it (as
    // 16-bit text the reply alone took 128 MB).
    QVERIFY2(peak - before < 80, qPrintable(QStringLiteral("peak %1 MB over %2 MB").arg(peak).arg(before)));
    QVERIFY2(cpu < 0.05, qPrintable(QString::number(cpu)));
}

// The server is restarted while a satellite block goes out: no CR can come any more, and the
// transport says so at once instead of waiting out the block's minute.
void tst_link_hostile::connectionClosedDuringABlock()
{
    LineServer server;
    LineServer::Behaviour hangUp;
    hangUp.hangUpOn = "S0";
    QVERIFY2(server.start(LineServer::Kind::Tcp, hangUp), qPrintable(server.errorText()));
    com1_->set(server.device().toLocal8Bit());
    Station s;
    s.port.setPortNumber(1);
    s.link.port_connected = true;
    s.link.cmd_text = QStringLiteral("S00600004844521B\rS9030000FC");

    const double start = s.clock.seconds();
    QCOMPARE(int(s.link.send_raw()), int(ExchangeOutcome::LinkLost));
    const double took = s.clock.seconds() - start;
    QVERIFY2(took < 5.0, qPrintable(QString::number(took)));
    QCOMPARE(s.view.endlessReplies, QStringList{QStringLiteral("closed: ") + s.link.cmd_text});
    QCOMPARE(s.view.caption, QStringLiteral("RS232 ComPort 1 NOT Connected"));
    QVERIFY(!s.link.port_connected);
    QVERIFY(s.port.network() && !s.port.network()->isConnected());
    qInfo("block cut off: lost after %.2f s", took);
}

// The server closes the connection after an answer, while nothing is exchanged: the next
// exchange finds the line closed and the link lost, said as such. No connection is made again
// behind the transport's back (only a port choice or Reconnect makes one, after its drain).
void tst_link_hostile::connectionClosedBetweenExchanges()
{
    LineServer server;
    LineServer::Behaviour restart;
    restart.hangUpAfterAnswers = 1;
    QVERIFY2(server.start(LineServer::Kind::Tcp, restart), qPrintable(server.errorText()));
    com1_->set(server.device().toLocal8Bit());
    Station s;
    s.port.setPortNumber(1);
    s.link.port_connected = true;
    s.link.cmd_text = QStringLiteral("UNIT 01");
    QCOMPARE(int(s.link.send_command()), int(ExchangeOutcome::Answered));
    QTest::qWait(100); // the server's close arrives while the event loop runs, as between passes

    s.link.cmd_text = QStringLiteral("UNIT?");
    const double start = s.clock.seconds();
    QCOMPARE(int(s.link.send_command()), int(ExchangeOutcome::LinkLost));
    QVERIFY2(s.clock.seconds() - start < 0.5, qPrintable(QString::number(s.clock.seconds() - start)));
    QCOMPARE(s.view.endlessReplies, QStringList{"closed: UNIT?"});
    QVERIFY(!s.link.port_connected);
    QCOMPARE(server.sessions(), 1);
    QCOMPARE(server.lines(), QStringList{"UNIT 01"});
}

QTEST_MAIN(tst_link_hostile)
#include "tst_link_hostile.moc"
