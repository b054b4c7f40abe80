// The terminal-device line the program opens for a device path, on pseudo-terminals of the
// test's own: why an open fails (as the port window tells the operator), a line that hangs up
// while it is open, what the open drops and what it leaves alone, that the program's port takes
// no lock file of its own at each open, and that the pacing ticks end on time. Its exchanges
// with the simulated instrument run in every link test.

#include "fixtures/sim_fixture.h"
#include "lines/linked_lines.h"
#include "link/clock.h"
#include "link/port_router.h"
#include "link/tty_line_service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace zt7;
using namespace zt7::test;

Q_DECLARE_METATYPE(zt7::PortError)

namespace {

// A pseudo-terminal: the test holds its far end (the master) and names the device the line
// opens. Raw, so that what one side writes reaches the other as it is.
struct Pty
{
    Pty()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128];
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
            ::ptsname_r(master, name, sizeof name) != 0)
            return;
        device = QString::fromLocal8Bit(name);
        const int slave = ::open(name, O_RDWR | O_NOCTTY);
        termios tio{};
        if (slave >= 0 && ::tcgetattr(slave, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(slave, TCSANOW, &tio);
        }
        if (slave >= 0)
            ::close(slave);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    ~Pty() { closeMaster(); }
    bool ok() const { return master >= 0 && !device.isEmpty(); }
    void closeMaster()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }
    // What the line sent, waiting up to timeoutMs for the first byte.
    QByteArray received(int timeoutMs = 1000)
    {
        QByteArray bytes;
        QElapsedTimer timer;
        timer.start();
        char buffer[256];
        for (;;) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) {
                bytes.append(buffer, n);
                continue;
            }
            if (!bytes.isEmpty() || timer.elapsed() > timeoutMs)
                return bytes;
            QTest::qSleep(5);
        }
    }

    int master = -1;
    QString device;
};

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs `open` as a user without rights over the device: root passes every permission check, so
// it steps down to nobody for the call; anyone else already lacks them once the device's mode
// is taken away.
template <typename F> void asOtherUser(F open)
{
    const bool root = ::geteuid() == 0;
    if (root)
        QVERIFY(::seteuid(65534) == 0);
    open();
    if (root)
        QVERIFY(::seteuid(0) == 0);
}

} // namespace

class tst_tty_line : public QObject
{
    Q_OBJECT
private slots:
    void openFails_data();
    void openFails();
    void hungUpLineIsSilent_data();
    void hungUpLineIsSilent();
    void openDropsOnlyWhatCameBefore();
    void routerTakesNoLockFilePerOpen();
    void pacingTicksEndOnTime();
};

void tst_tty_line::openFails_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<PortError>("error");
    QTest::addColumn<QString>("says");
    QTest::newRow("no such device") << "missing" << PortError::NotFound << "No such file or directory";
    QTest::newRow("access refused") << "permission" << PortError::Permission << "Permission denied";
    QTest::newRow("held by another program") << "busy" << PortError::Busy << "busy";
    QTest::newRow("a plain file") << "file" << PortError::Other << "not a serial line";
    QTest::newRow("a folder") << "folder" << PortError::Other << "directory";
    QTest::newRow("a speed the line has not") << "speed" << PortError::Other << "12345 baud";
}

void tst_tty_line::openFails()
{
    QFETCH(QString, fault);
    QFETCH(PortError, error);
    QFETCH(QString, says);
    QTemporaryDir dir;
    Pty pty;
    QVERIFY(pty.ok());
    const QByteArray ptyPath = QFile::encodeName(pty.device);
    int holder = -1;

    QString device = pty.device;
    if (fault == QLatin1String("missing")) {
        device = dir.filePath(QStringLiteral("ttyUSB9"));
    } else if (fault == QLatin1String("permission")) {
        QCOMPARE(::chmod(ptyPath.constData(), 0), 0);
    } else if (fault == QLatin1String("busy")) {
        // Another program has the device for its exclusive use; everyone may open it otherwise.
        QCOMPARE(::chmod(ptyPath.constData(), 0666), 0);
        holder = ::open(ptyPath.constData(), O_RDWR | O_NOCTTY);
        QVERIFY(holder >= 0);
        QCOMPARE(::ioctl(holder, TIOCEXCL), 0);
    } else if (fault == QLatin1String("file")) {
        device = dir.filePath(QStringLiteral("ttyS0"));
        QFile file(device);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (fault == QLatin1String("folder")) {
        device = dir.path();
    }

    TtyLineService line;
    line.setDevice(device);
    if (fault == QLatin1String("speed"))
        line.setSettings(QStringLiteral("12345,n,8,2"));
    bool opened = true;
    if (fault == QLatin1String("permission") || fault == QLatin1String("busy"))
        asOtherUser([&] { opened = line.open(); });
    else
        opened = line.open();
    if (holder >= 0)
        ::close(holder);
    if (fault == QLatin1String("permission"))
        QCOMPARE(::chmod(ptyPath.constData(), 0600), 0);

    QVERIFY(!opened);
    QVERIFY(!line.isOpen());
    QCOMPARE(line.lastError(), error);
    QVERIFY2(line.lastErrorText().startsWith(device + QStringLiteral(": ")),
             qPrintable(line.lastErrorText()));
    QVERIFY2(line.lastErrorText().contains(says, Qt::CaseInsensitive), qPrintable(line.lastErrorText()));
    // Nothing of the failed open stays behind: with the fault gone the same line opens.
    if (fault == QLatin1String("permission") || fault == QLatin1String("busy") ||
        fault == QLatin1String("speed")) {
        line.setSettings(QStringLiteral("38400,n,8,2"));
        QVERIFY2(line.open(), qPrintable(line.lastErrorText()));
        QCOMPARE(line.lastError(), PortError::None);
        QVERIFY(line.lastErrorText().isEmpty());
    }
}

void tst_tty_line::hungUpLineIsSilent_data()
{
    QTest::addColumn<bool>("vhangup");
    // The far end of a pseudo-terminal goes away, as the simulator's does when it hangs up.
    QTest::newRow("far end gone") << false;
    // The device is hung up under the open line, as the system does to a USB adapter pulled out:
    // from then on the line says it can be read at once, forever, and every read brings nothing.
    QTest::newRow("device hung up") << true;
}

// A line that hangs up while the exchange has it open reads as a silent one: nothing arrives,
// every wait for data sleeps out its time (the transport's polling stays at its pace, with no
// CPU spent), a write fails, and the line closes as any other.
void tst_tty_line::hungUpLineIsSilent()
{
    QFETCH(bool, vhangup);
    if (vhangup && ::geteuid() != 0)
        QSKIP("hanging up a terminal device needs root");
    Pty pty;
    QVERIFY(pty.ok());
    TtyLineService line;
    line.setDevice(pty.device);
    QVERIFY2(line.open(), qPrintable(line.lastErrorText()));
    QVERIFY(line.write("ATTEN?\r"));
    QCOMPARE(pty.received(), QByteArray("ATTEN?\r"));
    QCOMPARE(::write(pty.master, "ATTEN?\r", 7), ssize_t(7));
    QVERIFY(line.waitForData(1000));
    QCOMPARE(line.readAll(), QByteArray("ATTEN?\r"));

    if (vhangup) {
        const int other = ::open(QFile::encodeName(pty.device).constData(), O_RDWR | O_NOCTTY);
        QVERIFY(other >= 0);
        QCOMPARE(::ioctl(other, TIOCVHANGUP), 0);
        ::close(other);
    } else {
        pty.closeMaster();
    }

    QElapsedTimer timer;
    timer.start();
    const double cpu0 = processCpuSeconds();
    int waits = 0;
    QByteArray read;
    while (timer.elapsed() < 400) {
        read += line.readAll();
        QVERIFY(!line.waitForData(20));
        ++waits;
    }
    const double cpu = processCpuSeconds() - cpu0;
    QCOMPARE(read, QByteArray());
    // Each 20-ms wait took its time: no more than one wait per 15 ms went by.
    QVERIFY2(waits <= 400 / 15 + 1, qPrintable(QString::number(waits)));
    QVERIFY2(cpu < 0.04, qPrintable(QStringLiteral("%1 s CPU in %2 waits").arg(cpu).arg(waits)));
    QVERIFY(!line.write("\r"));
    QVERIFY(line.isOpen());
    line.endLink();
    QVERIFY(!line.isOpen());
}

// What reached the line while it was closed belongs to no exchange and is dropped at the open;
// what the line sent before it closed (a line reset's lone CR, written just before the close)
// still reaches the other side, also when the line is opened again at once.
void tst_tty_line::openDropsOnlyWhatCameBefore()
{
    Pty pty;
    QVERIFY(pty.ok());
    TtyLineService line;
    line.setDevice(pty.device);
    QVERIFY2(line.open(), qPrintable(line.lastErrorText()));
    QVERIFY(line.write("\r"));
    line.close();
    QCOMPARE(::write(pty.master, "OK\r", 3), ssize_t(3));
    QVERIFY2(line.open(), qPrintable(line.lastErrorText()));
    QVERIFY(!line.waitForData(50));
    QCOMPARE(line.readAll(), QByteArray());
    QCOMPARE(pty.received(), QByteArray("\r"));

    // clearBuffers() on the open line drops what waits as well.
    QCOMPARE(::write(pty.master, "late\r", 5), ssize_t(5));
    QVERIFY(line.waitForData(1000));
    line.clearBuffers();
    QCOMPARE(line.readAll(), QByteArray());
    line.close();
}

// The transport opens and closes the line around every exchange; a lock file made, synced to
// disk and removed each time would cost every exchange a disk's sync. The program's port opens a
// device path with none: no file in any of the folders serial lock files are kept in.
void tst_tty_line::routerTakesNoLockFilePerOpen()
{
    SimFixture sim;
    QVERIFY2(sim.start({}, 1), qPrintable(sim.errorText()));
    PortRouter port{linked_lines()};
    port.setSettings(QStringLiteral("38400,n,8,2"));
    port.setPortNumber(1);
    QVERIFY2(port.open(), qPrintable(port.lastErrorText()));
    // Named after the device below /dev, "/" as "_": LCK..pts_3.
    QString name = sim.devicePath().mid(5);
    name.replace(u'/', u'_');
    const QString lockName = QStringLiteral("LCK..") + name;
    QStringList found;
    for (const char *folder : {"/var/lock", "/run/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp",
                               "/tmp", "/var/tmp", "/var/lock/lockdev"}) {
        const QString path = QDir(QString::fromLatin1(folder)).filePath(lockName);
        if (QFile::exists(path))
            found << path;
    }
    QVERIFY(port.write("ATTEN?\r"));
    QVERIFY(port.waitForData(2000));
    port.close();
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u' ')));
}

// The command's characters leave one 1-ms tick apart, each tick a sleep of the real clock to a
// deadline. The system lets an ordinary thread's sleep end up to 50 us late, so that wake-ups
// can be batched; the last character then leaves that much late in every exchange. A thread
// that paces through the clock sleeps to the microsecond.
void tst_tty_line::pacingTicksEndOnTime()
{
    // 100 ticks of 1 ms on deadlines, as the pacing of a command sleeps; the median of how late
    // each ended.
    const auto ticks = [](SteadyClock &clock) {
        std::vector<double> lateUs;
        const double start = clock.seconds();
        for (int i = 1; i <= 100; ++i) {
            const double deadline = start + i * 0.001;
            clock.sleepMs((deadline - clock.seconds()) * 1000.0);
            lateUs.push_back((clock.seconds() - deadline) * 1e6);
        }
        std::sort(lateUs.begin(), lateUs.end());
        return lateUs[lateUs.size() / 2];
    };
    unsigned long slackNs = 0;
    double medianUs = 0;
    double defaultMedianUs = 0;
    std::thread paced([&] {
        SteadyClock clock;
        medianUs = ticks(clock);
        slackNs = ulong(::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0));
        // The same ticks with the system's default slack put back, on the same thread and the
        // same machine: how late a tick ends when nothing asks for better. The wake-up latency
        // of a loaded machine adds to both alike.
        ::prctl(PR_SET_TIMERSLACK, 50000UL, 0UL, 0UL, 0UL);
        defaultMedianUs = ticks(clock);
    });
    paced.join();
    qInfo("ticks end %.1f us late (median), %.1f us with the default slack; the thread's timer slack %lu ns",
          medianUs, defaultMedianUs, slackNs);
    QVERIFY2(slackNs <= 1000, qPrintable(QString::number(slackNs)));
    QVERIFY2(medianUs + 15.0 < defaultMedianUs,
             qPrintable(QStringLiteral("%1 us against %2 us").arg(medianUs).arg(defaultMedianUs)));
}

QTEST_GUILESS_MAIN(tst_tty_line)
#include "tst_tty_line.moc"
