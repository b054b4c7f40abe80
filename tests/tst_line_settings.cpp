// The line settings "38400,n,8,2": how the text is read, and what each real port adapter (Qt's
// serial port, the terminal device driven directly) puts on the line for it, read back from the
// pseudo-terminal's own settings.

#include "fixtures/sim_fixture.h"
#include "lines/qt_serial_port_service.h"
#include "link/line_settings.h"
#include "link/tty_line_service.h"

#include <QTest>

#include <memory>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace zt7;
using namespace zt7::test;

using Parity = LineSettings::Parity;
using StopBits = LineSettings::StopBits;

Q_DECLARE_METATYPE(LineSettings)

class tst_line_settings : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void malformed_data();
    void malformed();
    void appliedToTheLine_data();
    void appliedToTheLine();
    void malformedSettingsOpenNoLine_data();
    void malformedSettingsOpenNoLine();
};

void tst_line_settings::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<LineSettings>("settings");
    QTest::newRow("the instrument's line")
        << "38400,n,8,2" << LineSettings{38400, Parity::None, 8, StopBits::Two};
    QTest::newRow("upper-case parity, one stop bit")
        << "9600,E,7,1" << LineSettings{9600, Parity::Even, 7, StopBits::One};
    QTest::newRow("odd parity, one and a half stop bits")
        << "115200,o,8,1.5" << LineSettings{115200, Parity::Odd, 8, StopBits::OneAndHalf};
    QTest::newRow("mark parity, fewest data bits")
        << "1200,m,5,1" << LineSettings{1200, Parity::Mark, 5, StopBits::One};
    QTest::newRow("space parity") << "300,S,6,2" << LineSettings{300, Parity::Space, 6, StopBits::Two};
    QTest::newRow("blanks around the fields")
        << " 38400 , n , 8 , 2 " << LineSettings{38400, Parity::None, 8, StopBits::Two};
}

void tst_line_settings::parse()
{
    QFETCH(QString, text);
    QFETCH(LineSettings, settings);
    const std::optional<LineSettings> read = parse_line_settings(text);
    QVERIFY(read.has_value());
    QCOMPARE(read->baud, settings.baud);
    QCOMPARE(read->parity, settings.parity);
    QCOMPARE(read->dataBits, settings.dataBits);
    QCOMPARE(read->stopBits, settings.stopBits);
}

void tst_line_settings::malformed_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("baud alone") << "38400";
    QTest::newRow("stop bits missing") << "38400,n,8";
    QTest::newRow("one field too many") << "38400,n,8,2,1";
    QTest::newRow("other separator") << "38400;n;8;2";
    QTest::newRow("empty parity") << "38400,,8,2";
    QTest::newRow("unknown parity letter") << "38400,x,8,2";
    QTest::newRow("parity word") << "38400,no,8,2";
    QTest::newRow("nine data bits") << "38400,n,9,2";
    QTest::newRow("four data bits") << "38400,n,4,2";
    QTest::newRow("three stop bits") << "38400,n,8,3";
    QTest::newRow("stop bits with a point") << "38400,n,8,2.0";
    QTest::newRow("zero baud") << "0,n,8,2";
    QTest::newRow("negative baud") << "-38400,n,8,2";
    QTest::newRow("signed baud") << "+38400,n,8,2";
    QTest::newRow("baud with a point") << "38400.5,n,8,2";
    QTest::newRow("blank inside the baud") << "3 8400,n,8,2";
    QTest::newRow("baud beyond an int") << "99999999999,n,8,2";
    QTest::newRow("letters for the data bits") << "38400,n,eight,2";
}

void tst_line_settings::malformed()
{
    QFETCH(QString, text);
    QVERIFY(!parse_line_settings(text).has_value());
}

namespace {

// Both adapters of a serial line: Qt's serial port, and the terminal device driven directly
// (the one the program uses for a device path).
enum class Adapter { Qt, Tty };

std::unique_ptr<SerialPortService> makeAdapter(Adapter adapter)
{
    if (adapter == Adapter::Qt)
        return std::make_unique<QtSerialPortService>();
    return std::make_unique<TtyLineService>();
}
} // namespace

Q_DECLARE_METATYPE(Adapter)

// A pseudo-terminal keeps the speed and the stop bits it is given but always reports eight data
// bits and no parity, so those two are what the adapter is checked on here, with the raw line
// both adapters must set: no echo, no CR/LF translation either way, no control characters
// taken as signals, no flow control, the receiver on and the modem lines ignored.
void tst_line_settings::appliedToTheLine_data()
{
    QTest::addColumn<Adapter>("adapter");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("speed");
    QTest::addColumn<bool>("twoStop");
    for (const auto &[name, adapter] :
         {std::pair{"Qt serial port", Adapter::Qt}, std::pair{"terminal device", Adapter::Tty}}) {
        QTest::addRow("%s, 38400 8N2", name) << adapter << "38400,n,8,2" << int(B38400) << true;
        QTest::addRow("%s, 9600 7E1", name) << adapter << "9600,e,7,1" << int(B9600) << false;
        QTest::addRow("%s, 19200 8O2", name) << adapter << "19200,o,8,2" << int(B19200) << true;
    }
}

void tst_line_settings::appliedToTheLine()
{
    QFETCH(Adapter, adapter);
    QFETCH(QString, text);
    QFETCH(int, speed);
    QFETCH(bool, twoStop);

    SimFixture sim;
    QVERIFY2(sim.start({}, 1), qPrintable(sim.errorText()));
    // The simulator's side leaves the line cooked in every way the adapter must undo.
    const QByteArray path = QFile::encodeName(sim.devicePath());
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    termios cooked{};
    QCOMPARE(::tcgetattr(fd, &cooked), 0);
    cooked.c_iflag |= ICRNL | IXON | IXOFF;
    cooked.c_oflag |= OPOST | ONLCR;
    cooked.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    cooked.c_cflag |= CRTSCTS;
    cooked.c_cflag &= ~(CLOCAL | CREAD);
    cooked.c_cc[VMIN] = 1;
    QCOMPARE(::tcsetattr(fd, TCSANOW, &cooked), 0);

    const std::unique_ptr<SerialPortService> port = makeAdapter(adapter);
    port->setPortNumber(1);
    port->setSettings(text);
    QVERIFY2(port->open(), qPrintable(port->lastErrorText()));

    // The two ends of a pseudo-terminal share one set of line settings.
    termios tio{};
    const int got = ::tcgetattr(fd, &tio);
    ::close(fd);
    port->close();
    QCOMPARE(got, 0);
    QCOMPARE(int(cfgetospeed(&tio)), speed);
    QCOMPARE(bool(tio.c_cflag & CSTOPB), twoStop);
    QCOMPARE(tio.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP), tcflag_t(0));
    QCOMPARE(tio.c_oflag & OPOST, tcflag_t(0));
    QCOMPARE(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), tcflag_t(0));
    QCOMPARE(tio.c_cflag & CRTSCTS, tcflag_t(0));
    QCOMPARE(tio.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
    QCOMPARE(int(tio.c_cc[VMIN]), 0);
}

void tst_line_settings::malformedSettingsOpenNoLine_data()
{
    QTest::addColumn<Adapter>("adapter");
    QTest::newRow("Qt serial port") << Adapter::Qt;
    QTest::newRow("terminal device") << Adapter::Tty;
}

void tst_line_settings::malformedSettingsOpenNoLine()
{
    QFETCH(Adapter, adapter);
    SimFixture sim;
    QVERIFY2(sim.start({}, 1), qPrintable(sim.errorText()));
    const std::unique_ptr<SerialPortService> port = makeAdapter(adapter);
    port->setPortNumber(1);
    port->setSettings(QStringLiteral("9600,e,7,1"));
    // A bad parity letter after good settings: the port must not open on the old ones.
    port->setSettings(QStringLiteral("38400,x,8,2"));
    QVERIFY(!port->open());
    QVERIFY(!port->isOpen());
    QCOMPARE(port->lastError(), PortError::Other);
    QVERIFY2(port->lastErrorText().contains(QStringLiteral("38400,x,8,2")),
             qPrintable(port->lastErrorText()));

    // Good settings again: the port opens.
    port->setSettings(QStringLiteral("38400,n,8,2"));
    QVERIFY2(port->open(), qPrintable(port->lastErrorText()));
    port->close();
}

QTEST_GUILESS_MAIN(tst_line_settings)
#include "tst_line_settings.moc"
