// Adapters found by name: the stable names read from /dev/serial/by-id, the port numbers kept
// assigned to them from one run to the next, and the port window that lists and assigns them,
// on a fake list of the devices present.

#include "fixtures/env_guard.h"
#include "fixtures/fake_clock.h"
#include "fixtures/recording_link_view.h"
#include "fixtures/recording_port_host.h"
#include "fixtures/sim_fixture.h"
#include "link/clock.h"
#include "link/modulo1.h"
#include "link/port_info.h"
#include "link/port_map.h"
#include "link/port_router.h"
#include "shell/port_setting.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace zt7;
using namespace zt7::test;

namespace {

const QString kFtdi = QStringLiteral("usb-FTDI_FT232R_USB_UART_A10K3X7Q-if00-port0");
const QString kProlific = QStringLiteral("usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0");

class FakePortInfo final : public PortInfoService
{
public:
    QList<SerialAdapter> adapters() const override { return present; }
    QList<SerialAdapter> present;
};

SerialAdapter ftdiAt(const QString &device)
{
    return {device, QStringLiteral("FT232R USB UART"), QStringLiteral("FTDI"), QStringLiteral("A10K3X7Q"),
            kFtdi};
}

SerialAdapter prolificAt(const QString &device)
{
    return {device, QStringLiteral("USB-Serial Controller"), QStringLiteral("Prolific Technology Inc."),
            QString(), kProlific};
}

// The settings file of one run of the program; a second Run on the same folder is the next run.
struct Run
{
    explicit Run(const QString &folder)
        : settings(folder + QStringLiteral("/zt7remote.ini"), QSettings::IniFormat), map(info, settings)
    {
    }
    FakePortInfo info;
    QSettings settings;
    PortMap map;
};

// The port window on the program's own port, resolved through the port map.
struct Rig
{
    explicit Rig(const QString &folder) : run(folder)
    {
        window.Form_Load();
        window.markLoaded();
    }
    void choose(int number)
    {
        window.porta->setCurrentIndex(number - 1);
        emit window.porta->activated(number - 1);
    }
    // Selects the adapter list's row whose device column reads device.
    bool select(const QString &device)
    {
        for (int i = 0; i < window.adapters_state->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = window.adapters_state->topLevelItem(i);
            if (item->text(port_setting::Device) == device) {
                window.adapters_state->setCurrentItem(item);
                return true;
            }
        }
        return false;
    }
    QStringList row(int i) const
    {
        QStringList cells;
        const QTreeWidgetItem *item = window.adapters_state->topLevelItem(i);
        for (int c = 0; item && c < window.adapters_state->columnCount(); ++c)
            cells << item->text(c);
        return cells;
    }

    Run run;
    SteadyClock clock;
    PortRouter port{[this](int n) { return run.map.target(n); }};
    RecordingLinkView view;
    RecordingPortHost host;
    Modulo1 link{port, clock, view};
    port_setting window{link, port, view, host, &run.map};
};

} // namespace

class tst_port_info : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void stableNamesFromTheLinks();
    void targets_data();
    void targets();
    void movedAdapterIsFoundInTheNextRun();
    void windowListsAndAssigns();
    void unpluggedAdapterIsMissing();
    void assignedAdapterIsProbed();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    // No developer's own port variables reach these tests.
    std::unique_ptr<EnvGuard> com1_;
    std::unique_ptr<EnvGuard> com2_;
};

void tst_port_info::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    com1_ = std::make_unique<EnvGuard>("ZT7_COM1");
    com1_->unset();
    com2_ = std::make_unique<EnvGuard>("ZT7_COM2");
    com2_->unset();
}

// udev's links are relative (../../ttyUSB0); one that leads nowhere names no device.
void tst_port_info::stableNamesFromTheLinks()
{
    QDir dev(dir_->path());
    QVERIFY(dev.mkpath(QStringLiteral("dev/serial/by-id")));
    for (const char *name : {"dev/ttyUSB0", "dev/ttyUSB1"}) {
        QFile f(dev.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString byId = dev.filePath(QStringLiteral("dev/serial/by-id"));
    QVERIFY(QFile::link(QStringLiteral("../../ttyUSB1"), byId + QLatin1Char('/') + kFtdi));
    QVERIFY(QFile::link(QStringLiteral("../../ttyUSB0"), byId + QLatin1Char('/') + kProlific));
    QVERIFY(QFile::link(QStringLiteral("../../ttyUSB7"), byId + QStringLiteral("/usb-gone-if00-port0")));

    const QHash<QString, QString> names = stable_names_in(byId);
    const QString root = QDir(dir_->path()).canonicalPath();
    QCOMPARE(names.size(), 2);
    QCOMPARE(names.value(root + QStringLiteral("/dev/ttyUSB1")), kFtdi);
    QCOMPARE(names.value(root + QStringLiteral("/dev/ttyUSB0")), kProlific);
    QVERIFY(stable_names_in(dev.filePath(QStringLiteral("no-such-folder"))).isEmpty());
}

void tst_port_info::targets_data()
{
    QTest::addColumn<QString>("environment"); // $ZT7_COM2, empty for unset
    QTest::addColumn<QString>("assigned");    // the stable name kept for port 2
    QTest::addColumn<QString>("ftdiAt");      // where the FTDI adapter is now, empty when unplugged
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("missing");
    const int env = int(PortTarget::Source::Environment);
    const int adapter = int(PortTarget::Source::Adapter);
    const int standard = int(PortTarget::Source::Standard);
    QTest::newRow("nothing assigned") << ""
                                      << ""
                                      << "/dev/ttyUSB0" << standard << "/dev/ttyS1" << false;
    QTest::newRow("assigned, where it was")
        << "" << kFtdi << "/dev/ttyUSB0" << adapter << "/dev/ttyUSB0" << false;
    QTest::newRow("assigned, moved") << "" << kFtdi << "/dev/ttyUSB3" << adapter << "/dev/ttyUSB3" << false;
    QTest::newRow("assigned, unplugged") << "" << kFtdi << "" << adapter << "" << true;
    QTest::newRow("the variable wins")
        << "tcp://10.0.0.7:4001" << kFtdi << "/dev/ttyUSB0" << env << "tcp://10.0.0.7:4001" << false;
}

void tst_port_info::targets()
{
    QFETCH(QString, environment);
    QFETCH(QString, assigned);
    QFETCH(QString, ftdiAt);
    QFETCH(int, source);
    QFETCH(QString, device);
    QFETCH(bool, missing);
    if (!environment.isEmpty())
        com2_->set(environment.toLocal8Bit());
    Run run(dir_->path());
    run.info.present = {prolificAt(QStringLiteral("/dev/ttyUSB1"))};
    if (!ftdiAt.isEmpty())
        run.info.present << ::ftdiAt(ftdiAt);
    run.map.assign(2, assigned);

    const PortTarget t = run.map.target(2);
    QCOMPARE(int(t.source), source);
    QCOMPARE(t.device, device);
    QCOMPARE(t.missing(), missing);
    // Other numbers keep their standard devices.
    QCOMPARE(run.map.target(3).device, QStringLiteral("/dev/ttyS2"));
}

void tst_port_info::movedAdapterIsFoundInTheNextRun()
{
    {
        Run today(dir_->path());
        today.info.present = {ftdiAt(QStringLiteral("/dev/ttyUSB0"))};
        today.map.assign(1, kFtdi);
        QCOMPARE(today.map.target(1).device, QStringLiteral("/dev/ttyUSB0"));
    }
    Run tomorrow(dir_->path());
    tomorrow.info.present = {prolificAt(QStringLiteral("/dev/ttyUSB0")),
                             ftdiAt(QStringLiteral("/dev/ttyUSB1"))};
    QCOMPARE(tomorrow.settings.value(QStringLiteral("ports/COM1")).toString(), kFtdi);
    QCOMPARE(tomorrow.map.assignment(1), kFtdi);
    QCOMPARE(tomorrow.map.target(1).device, QStringLiteral("/dev/ttyUSB1"));

    // Given back its standard device, the number forgets the adapter for good.
    tomorrow.map.assign(1, QString());
    Run later(dir_->path());
    QVERIFY(!later.settings.contains(QStringLiteral("ports/COM1")));
    QCOMPARE(later.map.target(1).device, QStringLiteral("/dev/ttyS0"));
}

void tst_port_info::windowListsAndAssigns()
{
    Rig rig(dir_->path());
    rig.run.info.present = {prolificAt(QStringLiteral("/dev/ttyUSB0")),
                            ftdiAt(QStringLiteral("/dev/ttyUSB1"))};
    rig.window.cmdrefresh->click();

    QCOMPARE(rig.window.adapters_state->topLevelItemCount(), 2);
    QCOMPARE(rig.row(0), (QStringList{"/dev/ttyUSB0", "USB-Serial Controller", "Prolific Technology Inc.", "",
                                      kProlific, ""}));
    QCOMPARE(rig.row(1), (QStringList{"/dev/ttyUSB1", "FT232R USB UART", "FTDI", "A10K3X7Q", kFtdi, ""}));
    // Nothing to assign to before a number and a device are chosen.
    QVERIFY(!rig.window.cmdassign->isEnabled());
    QVERIFY(!rig.window.cmddefault->isEnabled());

    rig.window.porta->setCurrentIndex(2);
    QCOMPARE(rig.window.device_label->text(), QStringLiteral("Device: /dev/ttyS2"));
    QVERIFY(rig.select(QStringLiteral("/dev/ttyUSB1")));
    QVERIFY(rig.window.cmdassign->isEnabled());
    QTest::mouseClick(rig.window.cmdassign, Qt::LeftButton);

    QCOMPARE(rig.run.settings.value(QStringLiteral("ports/COM3")).toString(), kFtdi);
    QCOMPARE(rig.window.device_label->text(),
             QStringLiteral("Device: /dev/ttyUSB1 (adapter ") + kFtdi + QStringLiteral(")"));
    QCOMPARE(rig.row(1).last(), QStringLiteral("3"));
    QVERIFY(rig.window.cmddefault->isEnabled());
    // Assigning is no port choice: nothing was probed.
    QVERIFY(rig.view.caption.isEmpty());

    QTest::mouseClick(rig.window.cmddefault, Qt::LeftButton);
    QVERIFY(!rig.run.settings.contains(QStringLiteral("ports/COM3")));
    QCOMPARE(rig.window.device_label->text(), QStringLiteral("Device: /dev/ttyS2"));
    QCOMPARE(rig.row(1).last(), QString());
}

// Unplugged, the adapter keeps its number: the number opens nothing else, and says why.
void tst_port_info::unpluggedAdapterIsMissing()
{
    Rig rig(dir_->path());
    rig.run.map.assign(2, kFtdi);
    rig.run.info.present = {prolificAt(QStringLiteral("/dev/ttyUSB0"))};
    rig.window.cmdrefresh->click();

    QCOMPARE(rig.window.adapters_state->topLevelItemCount(), 2);
    QCOMPARE(rig.row(1), (QStringList{"missing", "", "", "", kFtdi, "2"}));
    QVERIFY(rig.select(QStringLiteral("missing")));
    rig.window.porta->setCurrentIndex(0);
    QVERIFY(!rig.window.cmdassign->isEnabled());

    rig.link.port_connected = true;
    rig.choose(2);
    QCOMPARE(rig.window.device_label->text(),
             QStringLiteral("Device: adapter ") + kFtdi + QStringLiteral(" missing"));
    QCOMPARE(rig.view.caption, QStringLiteral("RS232 ComPort 2 NOT Connected"));
    QCOMPARE(rig.view.captionColour, QColor(255, 0, 0));
    QVERIFY(!rig.link.port_connected);
    QVERIFY(!rig.port.isOpen());
    QCOMPARE(rig.host.caption, QStringLiteral("QEV ZT7_03 REMOTE CONTROL"));
    QCOMPARE(rig.host.told.size(), 1);
    QCOMPARE(
        rig.host.told.first().second,
        QStringLiteral("The adapter ") + kFtdi +
            QStringLiteral(" assigned to port 2 is not plugged in. Plug it in and choose the port again, "
                           "or give the port another device in this window."));

    // Plugged in again, under another number of the system: choosing the port finds it.
    rig.run.info.present << ftdiAt(QStringLiteral("/dev/ttyUSB4"));
    rig.choose(2);
    QCOMPARE(rig.window.device_label->text(),
             QStringLiteral("Device: /dev/ttyUSB4 (adapter ") + kFtdi + QStringLiteral(")"));
    QCOMPARE(rig.port.deviceName(), QStringLiteral("/dev/ttyUSB4"));
}

// The assigned adapter is the device that the number's probe really opens.
void tst_port_info::assignedAdapterIsProbed()
{
    Rig rig(dir_->path());
    SimFixture sim;
    QVERIFY2(sim.start({}, 9), qPrintable(sim.errorText()));
    rig.run.info.present = {ftdiAt(sim.devicePath())};
    rig.run.map.assign(1, kFtdi);
    rig.port.setSettings(QStringLiteral("38400,n,8,2"));

    rig.choose(1);
    QCOMPARE(rig.view.caption, QStringLiteral("RS232 ComPort 1 Connected"));
    QVERIFY(rig.link.port_connected);
    QCOMPARE(sim.logLines(), (QStringList{"ATTEN?", "VER?"}));
}

QTEST_MAIN(tst_port_info)
#include "tst_port_info.moc"
