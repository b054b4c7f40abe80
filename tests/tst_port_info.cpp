// Adapters found by name: the stable names read from /dev/serial/by-id, the port numbers kept
// assigned to them from one run to the next, and the port window that lists and assigns them,
// on a fake list of the devices present; the list's columns as the window opens in the frame.

#include "fixtures/env_guard.h"
#include "fixtures/fake_clock.h"
#include "fixtures/recording_link_view.h"
#include "fixtures/recording_port_host.h"
#include "fixtures/sim_fixture.h"
#include "frame/port_setting.h"
#include "frame/zt7mdi.h"
#include "instrument/command_rules.h"
#include "jobs/kept_settings.h"
#include "kit/keyed_toolbar.h"
#include "lines/linked_lines.h"
#include "link/clock.h"
#include "link/modulo1.h"
#include "link/port_info.h"
#include "link/port_map.h"
#include "link/port_router.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

#include <memory>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

const QString kCh340 = QStringLiteral("usb-1a86_USB_Serial-if00-port0");
// A converter that puts its whole 32-digit serial number into its name.
const QString kLongName = QStringLiteral("usb-Silicon_Labs_CP2102N_USB_to_UART_Bridge_Controller_"
                                         "4c2a5f0e8b1cec11a9f3b2c1d4e5f6a7-if00-port0");

SerialAdapter ch340At(const QString &device)
{
    return {device, QStringLiteral("USB Serial"), QStringLiteral("1a86"), QString(), kCh340};
}

SerialAdapter longNameAt(const QString &device)
{
    return {device, QStringLiteral("CP2102N USB to UART Bridge Controller"), QStringLiteral("Silicon Labs"),
            QStringLiteral("4c2a5f0e8b1cec11a9f3b2c1d4e5f6a7"), kLongName};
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
    PortRouter port{linked_lines(), [this](int n) { return run.map.target(n); }};
    RecordingLinkView view;
    RecordingPortHost host;
    Modulo1 link{port, clock, view, command_needs};
    port_setting window{link, port, view, host, &run.map};
};

// The port window as the program opens it: from the frame's toolbar, sized by the frame.
struct FrameRig
{
    explicit FrameRig(const QString &folder, const QList<SerialAdapter> &present) : run(folder)
    {
        run.info.present = present;
        frame.registerWindow(QStringLiteral("setport"), [this](QWidget *parent) {
            return new port_setting(link, port, frame, frame, &run.map, parent);
        });
        frame.show();
        frame.barracomandi->click(QStringLiteral("setport"));
        window = qobject_cast<port_setting *>(frame.openForm(QStringLiteral("setport")));
    }
    ~FrameRig() { frame.unloadAll(); }

    Run run;
    SteadyClock clock;
    PortRouter port{linked_lines(), [this](int n) { return run.map.target(n); }};
    ZT7MDI frame;
    Modulo1 link{port, clock, frame, command_needs};
    port_setting *window = nullptr;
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
    void columnsFitTheWindow_data();
    void columnsFitTheWindow();

    void keptSettingsFile_data();
    void keptSettingsFile();
    void startsPastASettingsFifo();
    void overlongAdapterName();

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

void tst_port_info::columnsFitTheWindow_data()
{
    QTest::addColumn<QList<SerialAdapter>>("present");
    QTest::addColumn<QStringList>("cutNames"); // the stable names too long to show whole
    QTest::newRow("FTDI") << QList<SerialAdapter>{ftdiAt(QStringLiteral("/dev/ttyUSB0"))} << QStringList{};
    QTest::newRow("FTDI and CH340") << QList<SerialAdapter>{ftdiAt(QStringLiteral("/dev/ttyUSB10")),
                                                            ch340At(QStringLiteral("/dev/ttyUSB1"))}
                                    << QStringList{};
    QTest::newRow("FTDI, CH340 and Prolific")
        << QList<SerialAdapter>{ftdiAt(QStringLiteral("/dev/ttyUSB0")),
                                ch340At(QStringLiteral("/dev/ttyUSB1")),
                                prolificAt(QStringLiteral("/dev/ttyUSB2"))}
        << QStringList{kProlific};
    // Its long description and serial number take room from the stable names, the FTDI's too.
    QTest::newRow("a long stable name") << QList<SerialAdapter>{ftdiAt(QStringLiteral("/dev/ttyUSB0")),
                                                                longNameAt(QStringLiteral("/dev/ttyUSB1"))}
                                        << QStringList{kFtdi, kLongName};
}

// At the size the window opens with, the list needs no sideways scrolling: each column shows its
// texts whole, but for a stable name too long for the room left, which shows its two ends; its
// tooltip holds the whole name.
void tst_port_info::columnsFitTheWindow()
{
    QFETCH(QList<SerialAdapter>, present);
    QFETCH(QStringList, cutNames);
    {
        Run before(dir_->path()); // the FTDI adapter is on two numbers: "1, 2"
        before.map.assign(1, kFtdi);
        before.map.assign(2, kFtdi);
    }
    FrameRig rig(dir_->path(), present);
    QVERIFY(rig.window);
    QTreeWidget *list = rig.window->adapters_state;
    QCOMPARE(list->topLevelItemCount(), int(present.size()));
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(rig.window->size(), rig.window->sizeHint());

    QHeaderView *header = list->header();
    QTRY_VERIFY2(header->length() <= list->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(header->length()).arg(list->viewport()->width())));
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    for (int c = 0; c < list->columnCount(); ++c) {
        if (c == port_setting::StableName)
            continue;
        QVERIFY2(header->sectionSize(c) >= static_cast<QAbstractItemView *>(list)->sizeHintForColumn(c),
                 qPrintable(list->headerItem()->text(c)));
    }
    // The width each stable name needs, measured as the list measures a column: alone in it.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        const QString name = item->text(port_setting::StableName);
        QCOMPARE(item->toolTip(port_setting::StableName), name);
        QTreeWidget alone;
        alone.setFont(list->font());
        alone.setColumnCount(list->columnCount());
        auto *copy = new QTreeWidgetItem(&alone);
        copy->setText(port_setting::StableName, name);
        const bool whole =
            header->sectionSize(port_setting::StableName) >=
            static_cast<QAbstractItemView &>(alone).sizeHintForColumn(port_setting::StableName);
        QVERIFY2(whole == !cutNames.contains(name), qPrintable(name));
    }
    QCOMPARE(list->textElideMode(), Qt::ElideMiddle);

    // The tooltip a pointer resting on a cut name brings up.
    for (const QString &name : cutNames) {
        const QList<QTreeWidgetItem *> found =
            list->findItems(name, Qt::MatchExactly, port_setting::StableName);
        QCOMPARE(found.size(), 1);
        const QPoint at = list->visualItemRect(found.first()).topLeft() +
                          QPoint(header->sectionViewportPosition(port_setting::StableName) + 4, 4);
        QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), name);
        QToolTip::hideText();
    }
}

void tst_port_info::keptSettingsFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("italian");
    const QString notAFile =
        QStringLiteral("The settings file %1 is not a regular file, so it was not read: the port numbers "
                       "open their standard "
                       "devices, and adapters assigned in this run are kept until it ends.");
    const QString notAFileIt = QStringLiteral("Il file delle impostazioni %1 non e' un file normale e non e' "
                                              "stato letto: i numeri di porta aprono i "
                                              "loro dispositivi standard, e gli adattatori assegnati in "
                                              "questa sessione valgono fino alla sua fine.");
    QTest::newRow("regular file") << "file" << true << ""
                                  << "";
    QTest::newRow("not there yet") << "missing" << true << ""
                                   << "";
    QTest::newRow("link to a regular file") << "link to file" << true << ""
                                            << "";
    QTest::newRow("FIFO") << "fifo" << false << notAFile << notAFileIt;
    QTest::newRow("link to a device") << "link to /dev/zero" << false << notAFile << notAFileIt;
    QTest::newRow("folder") << "folder" << false << notAFile << notAFileIt;
    QTest::newRow("too large") << "large" << false
                               << "The settings file %1 holds 65537 bytes, more than the 65536 a "
                                  "settings file of this program can "
                                  "need, so it was not read: the port numbers open their standard "
                                  "devices, and adapters assigned in "
                                  "this run are kept until it ends."
                               << "Il file delle impostazioni %1 contiene 65537 byte, piu' dei 65536 che "
                                  "servono alle impostazioni "
                                  "di "
                                  "questo programma, e non e' stato letto: i numeri di porta aprono i "
                                  "loro dispositivi standard, e "
                                  "gli "
                                  "adattatori assegnati in questa sessione valgono fino alla sua fine.";
}

// The settings are read before any window shows: only from a regular file of the size such
// settings can have. Otherwise the program runs without them and says why.
void tst_port_info::keptSettingsFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, read);
    QFETCH(QString, english);
    QFETCH(QString, italian);
    const QString path = dir_->filePath(QStringLiteral("zt7remote.ini"));
    const QString kept = dir_->filePath(QStringLiteral("kept.ini"));
    {
        QSettings earlier(kept, QSettings::IniFormat);
        earlier.setValue(PortMap::settingsKey(1), kFtdi);
    }
    if (kind == QLatin1String("file"))
        QVERIFY(QFile::copy(kept, path));
    else if (kind == QLatin1String("link to file"))
        QVERIFY(QFile::link(kept, path));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("link to /dev/zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("zt7remote.ini")));
    else if (kind == QLatin1String("large")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray head = "[ports]\nCOM1=";
        QCOMPARE(f.write(head + QByteArray(kMaxSettingsBytes + 1 - head.size(), 'x')), kMaxSettingsBytes + 1);
    }

    QElapsedTimer timer;
    timer.start();
    KeptSettings settings = open_kept_settings(path);
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(settings.settings != nullptr, read);
    const QString shown = QDir::toNativeSeparators(path);
    QCOMPARE(settings_refusal_text(settings, Language::English),
             english.isEmpty() ? QString() : english.arg(shown));
    QCOMPARE(settings_refusal_text(settings, Language::Italian),
             italian.isEmpty() ? QString() : italian.arg(shown));

    // Without the file the numbers open their standard devices, and an assignment lasts the run.
    FakePortInfo info;
    info.present = {ftdiAt(QStringLiteral("/dev/ttyUSB0"))};
    PortMap map(info, settings.settings.get());
    const bool had = kind == QLatin1String("file") || kind == QLatin1String("link to file");
    QCOMPARE(map.assignment(1), had ? kFtdi : QString());
    map.assign(2, kFtdi);
    QCOMPARE(map.target(2).device, QStringLiteral("/dev/ttyUSB0"));
    if (!read)
        QCOMPARE(QFileInfo(path).isFile(), kind == QLatin1String("large")); // left as it was
}

// The program itself, started with a FIFO where its settings file belongs: it must not open the
// FIFO (nobody writes into it, so reading would wait for ever) and must go on to open its
// database in the working folder.
void tst_port_info::startsPastASettingsFifo()
{
    const QString program = QCoreApplication::applicationDirPath() + QLatin1String("/../zt7remote");
    if (!QFile::exists(program))
        QSKIP("zt7remote is not built next to the tests");
    QDir root(dir_->path());
    QVERIFY(root.mkpath(QStringLiteral("config/zt7remote")) && root.mkpath(QStringLiteral("work")));
    const QByteArray fifo =
        QFile::encodeName(root.filePath(QStringLiteral("config/zt7remote/zt7remote.ini")));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);

    // The file the program reads is the one QSettings keeps this program's settings in.
    const EnvGuard config("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    QCOMPARE(kept_settings_path(), QString::fromLocal8Bit(fifo));
    {
        const EnvGuard elsewhere("XDG_CONFIG_HOME", QFile::encodeName(dir_->path()));
        QCOMPARE(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("zt7remote"),
                           QStringLiteral("zt7remote"))
                     .fileName(),
                 dir_->filePath(QStringLiteral("zt7remote/zt7remote.ini")));
        QCOMPARE(kept_settings_path(), dir_->filePath(QStringLiteral("zt7remote/zt7remote.ini")));
    }

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(root.filePath(QStringLiteral("work")));
    p.start(program, {});
    QVERIFY(p.waitForStarted());
    // A writer's open without waiting succeeds only while a reader holds the FIFO open.
    bool opened = false;
    const QString database = root.filePath(QStringLiteral("work/QEVZT7_03.db"));
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(database) && timer.elapsed() < 10000 && p.state() == QProcess::Running) {
        const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            opened = true;
            ::close(fd);
        }
        QTest::qWait(10);
    }
    const bool started = QFile::exists(database);
    p.kill();
    p.waitForFinished();
    QVERIFY2(!opened, "the program opened the FIFO to read its settings");
    QVERIFY2(started, qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
    QVERIFY(QFileInfo(QString::fromLocal8Bit(fifo)).exists()); // left where it was
}

// A kept name of megabytes (no stable name is longer than a file name) is cut where the names
// end: the port window lists it at once, and the number opens nothing else.
void tst_port_info::overlongAdapterName()
{
    {
        QSettings file(dir_->filePath(QStringLiteral("zt7remote.ini")), QSettings::IniFormat);
        file.setValue(PortMap::settingsKey(2), QString(10'000'000, u'x'));
    }
    QElapsedTimer timer;
    timer.start();
    Rig rig(dir_->path());
    rig.window.porta->setCurrentIndex(1);
    const qint64 ms = timer.elapsed();
    QVERIFY2(ms < 1000, qPrintable(QString::number(ms)));
    QCOMPARE(rig.run.map.assignment(2), QString(PortMap::kMaxStableName, u'x'));
    QCOMPARE(rig.row(0), (QStringList{"missing", "", "", "", QString(255, u'x'), "2"}));
    QVERIFY(rig.run.map.target(2).missing());
    QCOMPARE(rig.window.device_label->text(),
             QStringLiteral("Device: adapter ") + QString(255, u'x') + QStringLiteral(" missing"));
}

QTEST_MAIN(tst_port_info)
#include "tst_port_info.moc"
