// The port window against a scripted instrument: probing, the connection label, the caption,
// the satellite-locator button and what happens when the device cannot be opened.

#include "fixtures/env_guard.h"
#include "fixtures/recording_port_host.h"
#include "fixtures/scripted_rig.h"
#include "frame/port_setting.h"
#include "instrument/command_rules.h"
#include "jobs/port_probe.h"
#include "link/modulo1.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>

using namespace zt7;
using namespace zt7::test;

namespace {

const QString kTitle = QStringLiteral("QEV ZT7_03 REMOTE CONTROL");

// The port window on the scripted port.
struct Rig : ScriptedLine
{
    Rig()
    {
        window.Form_Load();
        window.markLoaded();
    }
    // As the operator's pick in the list: also the item already chosen runs the handler.
    void choose(int number)
    {
        window.porta->setCurrentIndex(number - 1);
        emit window.porta->activated(number - 1);
    }
    void instrumentAnswers(const QByteArray &firmware)
    {
        port.answer(" 6\rOK\r");
        port.answer(firmware + "\rOK\r");
    }

    RecordingPortHost host;
    port_setting window{link, port, view, host};
};

} // namespace

class tst_port_setting : public QObject
{
    Q_OBJECT
private slots:
    void windowControls();
    void noInstrument();
    void choosingTwiceAppendsTheAnswerTwice();
    void reconnectLeavesTheCaption();
    void hugeFirmwareAnswerIsCut();
    void emptyProbeAnswerLeavesTheLinkDown();
    void whatTheLineHoldsBeforeTheProbe_data();
    void whatTheLineHoldsBeforeTheProbe();
    void silentPortAfterAConnectedOne();
    void locatorButton_data();
    void locatorButton();
    void deviceLabelFollowsTheSelection();
    void deviceNameShowsAsPlainText();
    void unopenableDevice_data();
    void unopenableDevice();
};

void tst_port_setting::windowControls()
{
    Rig rig;
    QCOMPARE(rig.window.windowTitle(), QStringLiteral("RS232 Port Setting"));
    QCOMPARE(rig.window.Label1->text(),
             QStringLiteral("Instrument setup: 38400 Baud Rate  8 Word  2 Stop  Parity Disabled"));
    QCOMPARE(rig.window.Label2->text(), QStringLiteral("COM:"));
    QCOMPARE(rig.window.cmdexit->text(), QStringLiteral("&OK"));
    QCOMPARE(rig.window.porta->count(), 10);
    for (int i = 0; i < 10; ++i)
        QCOMPARE(rig.window.porta->itemText(i), QString::number(i + 1));
    QCOMPARE(rig.window.porta->currentIndex(), -1);

    // Loading again does not double the list.
    rig.window.Form_Load();
    QCOMPARE(rig.window.porta->count(), 10);

    rig.window.show();
    QTest::mouseClick(rig.window.cmdexit, Qt::LeftButton);
    QVERIFY(!rig.window.isVisible());
    QVERIFY(rig.port.events().isEmpty());
}

void tst_port_setting::noInstrument()
{
    Rig rig;
    rig.choose(1);

    QCOMPARE(rig.view.caption, QStringLiteral("RS232 ComPort 1 NOT Connected"));
    QCOMPARE(rig.view.captionColour, QColor(255, 0, 0));
    QVERIFY(!rig.link.port_connected);
    // The probe went out three times, each followed by the port reset; the firmware query then
    // found the link down and sent nothing, so only the blank reaches the caption.
    QCOMPARE(rig.sentLines(), (QStringList{"ATTEN?", "", "ATTEN?", "", "ATTEN?", ""}));
    QCOMPARE(rig.host.caption, kTitle + QStringLiteral(" "));
    QCOMPARE(rig.host.languages, QList<Language>{Language::English});
    QVERIFY(rig.host.locatorChanges.isEmpty());
    QVERIFY(rig.host.told.isEmpty());
    QCOMPARE(rig.view.value, 0);
    QVERIFY(!rig.port.isOpen());
}

void tst_port_setting::choosingTwiceAppendsTheAnswerTwice()
{
    Rig rig;
    rig.instrumentAnswers("V3.0.0 ZT7 PLUS");
    rig.instrumentAnswers("V3.0.0 ZT7 PLUS");
    rig.choose(3);
    rig.choose(3);

    QCOMPARE(rig.port.portNumber(), 3);
    QCOMPARE(rig.view.caption, QStringLiteral("RS232 ComPort 3 Connected"));
    QCOMPARE(rig.view.captionColour, QColor(0, 255, 0));
    QVERIFY(rig.link.port_connected);
    QCOMPARE(rig.sentLines(), (QStringList{"ATTEN?", "VER?", "ATTEN?", "VER?"}));
    QCOMPARE(rig.host.caption, kTitle + QStringLiteral(" V3.0.0 ZT7 PLUS V3.0.0 ZT7 PLUS"));
    QCOMPARE(rig.host.languages, (QList<Language>{Language::English, Language::English}));
    QVERIFY(!rig.port.isOpen());
}

// Reconnect is the status strip's own key: it repeats the probe of the link, and the caption
// keeps the one answer the port choice appended. The report's firmware answer is the last one.
// A babbling instrument's megabyte answer to "VER?" (with a TAB in it) reaches the caption and
// the report as one short line; the locator rule still reads the whole answer.
void tst_port_setting::hugeFirmwareAnswerIsCut()
{
    Rig rig;
    rig.instrumentAnswers(QByteArray("V3.0.0 ZT7\tPLUS") + QByteArray(1'000'000, 'x'));
    rig.choose(3);
    const QString shown = QStringLiteral("V3.0.0 ZT7 PLUS") + QString(46, u'x') + QStringLiteral("...");
    QCOMPARE(shown.size(), 64);
    QCOMPARE(rig.host.caption, kTitle + QStringLiteral(" ") + shown);
    QCOMPARE(rig.host.firmware, shown);
}

void tst_port_setting::reconnectLeavesTheCaption()
{
    Rig rig;
    rig.instrumentAnswers("V3.0.0 ZT7 PLUS");
    rig.instrumentAnswers("V3.0.0 ZT7 PLUS");
    rig.instrumentAnswers("V3.1.0 ZT7 PLUS");
    rig.choose(3);
    reconnect_port(rig.link, rig.port, rig.view, rig.host);
    reconnect_port(rig.link, rig.port, rig.view, rig.host);

    QCOMPARE(rig.port.portNumber(), 3);
    QCOMPARE(rig.view.caption, QStringLiteral("RS232 ComPort 3 Connected"));
    QVERIFY(rig.link.port_connected);
    QCOMPARE(rig.sentLines(), (QStringList{"ATTEN?", "VER?", "ATTEN?", "VER?", "ATTEN?", "VER?"}));
    QCOMPARE(rig.host.caption, kTitle + QStringLiteral(" V3.0.0 ZT7 PLUS"));
    QCOMPARE(rig.host.firmware, QStringLiteral("V3.1.0 ZT7 PLUS"));
    QCOMPARE(rig.host.languages, (QList<Language>{Language::English, Language::English, Language::English}));

    // A reconnect nobody answers leaves the caption too, and no firmware answer to report.
    reconnect_port(rig.link, rig.port, rig.view, rig.host);
    QVERIFY(!rig.link.port_connected);
    QCOMPARE(rig.host.caption, kTitle + QStringLiteral(" V3.0.0 ZT7 PLUS"));
    QCOMPARE(rig.host.firmware, QString());
}

// A probe answered with nothing but "OK" (no echo: a late answer of another command) shows the
// red label; the link must then be down too, or the measurement passes go on behind it.
void tst_port_setting::emptyProbeAnswerLeavesTheLinkDown()
{
    Rig rig;
    rig.port.answerRaw("OK\r");
    rig.port.answer("V3.0.0 ZT7 PLUS\rOK\r");
    rig.choose(2);

    QCOMPARE(rig.view.caption, QStringLiteral("RS232 ComPort 2 NOT Connected"));
    QCOMPARE(rig.view.captionColour, QColor(255, 0, 0));
    QVERIFY(!rig.link.port_connected);
    QCOMPARE(rig.sentLines(), QStringList{"ATTEN?"}); // the firmware query found the link down
    QCOMPARE(rig.host.caption, kTitle + QStringLiteral(" "));
    QVERIFY(!rig.port.isOpen());
    rig.link.cmd_text = QStringLiteral("MEASURE?");
    QCOMPARE(int(rig.link.send_command()), int(ExchangeOutcome::NotSent));
}

void tst_port_setting::whatTheLineHoldsBeforeTheProbe_data()
{
    QTest::addColumn<QByteArray>("held");
    QTest::addColumn<double>("perCharMs");
    QTest::addColumn<double>("probeAfterS");
    // The late "OK" of a command cut off, 50 ms after the port opens: dropped once the line has
    // been quiet for 0.2 s.
    QTest::newRow("late answer") << QByteArray("OK\r") << 0.0 << 0.25;
    // A listing that goes on for ten seconds: the probe waits 2 s for it and no longer.
    QTest::newRow("listing still flowing") << QByteArray(1000, '7') << 10.0 << 2.0;
}

void tst_port_setting::whatTheLineHoldsBeforeTheProbe()
{
    QFETCH(QByteArray, held);
    QFETCH(double, perCharMs);
    QFETCH(double, probeAfterS);
    Rig rig;
    rig.instrumentAnswers("V3.0.0 ZT7 PLUS");
    rig.port.arriving(held, 50, perCharMs);
    const double start = rig.clock.seconds();
    rig.choose(1);

    QCOMPARE(rig.view.caption, QStringLiteral("RS232 ComPort 1 Connected"));
    QVERIFY(rig.link.port_connected);
    QCOMPARE(rig.host.caption, kTitle + QStringLiteral(" V3.0.0 ZT7 PLUS"));
    double probeAt = -1;
    for (const ScriptedPort::Event &e : rig.port.events()) {
        if (e.kind == ScriptedPort::Event::Write) {
            probeAt = e.at - start;
            break;
        }
    }
    QVERIFY2(probeAt >= probeAfterS && probeAt < probeAfterS + 0.05, qPrintable(QString::number(probeAt)));
}

void tst_port_setting::silentPortAfterAConnectedOne()
{
    Rig rig;
    rig.instrumentAnswers("V3.0.0 ZT7 PLUS");
    rig.choose(2);
    QVERIFY(rig.link.port_connected);

    rig.choose(4); // nothing answers there
    QVERIFY(!rig.link.port_connected);
    QCOMPARE(rig.view.caption, QStringLiteral("RS232 ComPort 4 NOT Connected"));
    QCOMPARE(rig.view.captions.first(), QStringLiteral("RS232 ComPort 2 Connected"));
}

void tst_port_setting::locatorButton_data()
{
    QTest::addColumn<QByteArray>("firmware");
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("after");
    QTest::newRow("300 with PLUS enables") << QByteArray("V3.0.0 ZT7 PLUS") << false << true;
    QTest::newRow("300 without PLUS disables") << QByteArray("V3.0.0 ZT7") << true << false;
    QTest::newRow("PLUS is case-sensitive") << QByteArray("V3.0.0 ZT7 plus") << true << false;
    QTest::newRow("above 300 without PLUS disables") << QByteArray("V4.1.0") << true << false;
    QTest::newRow("299 leaves it enabled") << QByteArray("V2.9.9 ZT7 PLUS") << true << true;
    QTest::newRow("299 leaves it disabled") << QByteArray("V2.9.9 ZT7 PLUS") << false << false;
    QTest::newRow("short answer leaves it") << QByteArray("V3") << true << true;
}

void tst_port_setting::locatorButton()
{
    QFETCH(QByteArray, firmware);
    QFETCH(bool, before);
    QFETCH(bool, after);
    Rig rig;
    rig.host.locatorEnabled = before;
    rig.instrumentAnswers(firmware);
    rig.choose(1);

    QCOMPARE(rig.host.caption, kTitle + QStringLiteral(" ") + QString::fromLatin1(firmware));
    QCOMPARE(rig.host.locatorEnabled, after);
}

void tst_port_setting::deviceLabelFollowsTheSelection()
{
    const EnvGuard com3("ZT7_COM3", "/dev/ttyUSB7");
    EnvGuard com5("ZT7_COM5");
    com5.unset();
    Rig rig;
    QVERIFY(rig.window.device_label->text().isEmpty());

    // Moving through the open list shows the device before anything is chosen.
    emit rig.window.porta->highlighted(2);
    QVERIFY(rig.window.device_label->text().contains(QStringLiteral("/dev/ttyUSB7")));
    QVERIFY(rig.port.events().isEmpty());

    rig.window.porta->setCurrentIndex(4);
#ifdef Q_OS_WIN
    QVERIFY(rig.window.device_label->text().contains(QStringLiteral("COM5")));
#else
    QVERIFY(rig.window.device_label->text().contains(QStringLiteral("/dev/ttyS4")));
#endif
    QVERIFY(rig.port.events().isEmpty());
}

// A device name comes from the environment: markup in it must show as the characters it is,
// never be laid out (or load an image).
void tst_port_setting::deviceNameShowsAsPlainText()
{
    const EnvGuard com2("ZT7_COM2", "<b>/dev/ttyUSB0</b>");
    Rig rig;
    emit rig.window.porta->highlighted(1);
    QVERIFY(rig.window.device_label->text().contains(QStringLiteral("<b>/dev/ttyUSB0</b>")));
    QCOMPARE(rig.window.device_label->textFormat(), Qt::PlainText);
}

void tst_port_setting::unopenableDevice_data()
{
    QTest::addColumn<PortError>("error");
    QTest::addColumn<bool>("immediate");
    QTest::addColumn<bool>("told");
    QTest::addColumn<QList<Language>>("languages");
    // A number that names no device ends the choice before the switch to English; a device that
    // exists and does not open is a line that does not answer.
    QTest::newRow("no such device") << PortError::NotFound << true << false << QList<Language>{};
    QTest::newRow("permission refused")
        << PortError::Permission << true << true << QList<Language>{Language::English};
    QTest::newRow("network server refuses")
        << PortError::Unreachable << true << true << QList<Language>{Language::English};
    // Held by another program for now: probed the normal way, with the transport's retries.
    QTest::newRow("busy") << PortError::Busy << false << false << QList<Language>{Language::English};
}

void tst_port_setting::unopenableDevice()
{
    QFETCH(PortError, error);
    QFETCH(bool, immediate);
    QFETCH(bool, told);
    QFETCH(QList<Language>, languages);
    QTemporaryFile device;
    QVERIFY(device.open());
    const QString group = QFileInfo(device.fileName()).group();
    QVERIFY(!group.isEmpty());

    Rig rig;
    rig.port.setDeviceName(device.fileName());
    rig.port.failOpen(error, QStringLiteral("cannot open"));
    rig.link.port_connected = true;
    const double start = rig.clock.seconds();
    rig.choose(2);

    QCOMPARE(rig.view.caption, QStringLiteral("RS232 ComPort 2 NOT Connected"));
    QCOMPARE(rig.view.captionColour, QColor(255, 0, 0));
    QVERIFY(!rig.link.port_connected);
    QVERIFY(!rig.port.isOpen());
    const double elapsed = rig.clock.seconds() - start;
    if (immediate) {
        QVERIFY2(elapsed < 0.001, qPrintable(QString::number(elapsed)));
        QVERIFY(rig.port.lines().isEmpty());
        QCOMPARE(rig.host.caption, kTitle);
    } else {
        QVERIFY(elapsed > 6.0);
    }

    QCOMPARE(rig.host.languages, languages);
    QCOMPARE(rig.host.told.size(), told ? 1 : 0);
    if (told && error == PortError::Permission) {
        const QString text = rig.host.told.first().second;
        QVERIFY2(text.contains(device.fileName()), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("refused")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("usermod -aG ") + group), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("log")), qPrintable(text));
    }
}

QTEST_MAIN(tst_port_setting)
#include "tst_port_setting.moc"
