// The port window against a scripted instrument: probing, the connection label, the caption,
// the satellite-locator button and what happens when the device cannot be opened.

#include "fixtures/fake_clock.h"
#include "fixtures/recording_link_view.h"
#include "fixtures/recording_port_host.h"
#include "fixtures/scripted_port.h"
#include "link/modulo1.h"
#include "link/port_setting.h"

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

struct Rig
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
    QStringList sentLines() const
    {
        QStringList lines;
        for (const QByteArray &l : port.lines())
            lines << QString::fromLatin1(l);
        return lines;
    }

    FakeClock clock;
    ScriptedPort port{clock};
    RecordingLinkView view;
    RecordingPortHost host;
    Modulo1 link{port, clock, view};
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
    void silentPortAfterAConnectedOne();
    void locatorButton_data();
    void locatorButton();
    void deviceLabelFollowsTheSelection();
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
    QCOMPARE(rig.host.languages, QList<int>{0});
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
    QCOMPARE(rig.host.languages, (QList<int>{0, 0}));
    QVERIFY(!rig.port.isOpen());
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
    qputenv("ZT7_COM3", "/dev/ttyUSB7");
    qunsetenv("ZT7_COM5");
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
    qunsetenv("ZT7_COM3");
}

void tst_port_setting::unopenableDevice_data()
{
    QTest::addColumn<PortError>("error");
    QTest::addColumn<bool>("immediate");
    QTest::addColumn<bool>("told");
    QTest::newRow("no such device") << PortError::NotFound << true << false;
    QTest::newRow("permission refused") << PortError::Permission << true << true;
    // Held by another program for now: probed the normal way, with the transport's retries.
    QTest::newRow("busy") << PortError::Busy << false << false;
}

void tst_port_setting::unopenableDevice()
{
    QFETCH(PortError, error);
    QFETCH(bool, immediate);
    QFETCH(bool, told);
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

    QCOMPARE(rig.host.told.size(), told ? 1 : 0);
    if (told) {
        const QString text = rig.host.told.first().second;
        QVERIFY2(text.contains(device.fileName()), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("refused")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("usermod -aG ") + group), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("log")), qPrintable(text));
    }
}

QTEST_MAIN(tst_port_setting)
#include "tst_port_setting.moc"
