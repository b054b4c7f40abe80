// The lines module as the program loads it: this test program is linked as zt7remote is, with no
// line code of its own beyond the transport's, and gets the network line and Qt's serial port
// from the built zt7lines.so through the program's provider. Qt Network and Qt Serial Port come
// in with the module, not before; the lines it gives work through the router; a module that
// cannot be loaded makes those ports refuse to open and say why, and the adapters' list empty.

#include "core/own_messages.h"
#include "fixtures/recording_link_view.h"
#include "fixtures/recording_port_host.h"
#include "frame/module_loader.h"
#include "frame/port_setting.h"
#include "instrument/command_rules.h"
#include "link/clock.h"
#include "link/modulo1.h"
#include "link/port_router.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zt7;
using namespace zt7::test;

namespace {

bool loaded(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// A listening socket on the loopback, made with the system's calls so that the test itself
// brings no Qt Network in.
class Listener
{
public:
    Listener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr *>(&address), size) != 0 ||
            ::listen(fd_, 1) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~Listener()
    {
        if (peer_ >= 0)
            ::close(peer_);
        if (fd_ >= 0)
            ::close(fd_);
    }
    quint16 port() const { return port_; }
    bool accept()
    {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1)
            return false;
        peer_ = ::accept(fd_, nullptr, nullptr);
        return peer_ >= 0;
    }
    QByteArray read(int size)
    {
        QByteArray got;
        while (got.size() < size) {
            pollfd p{peer_, POLLIN, 0};
            char buffer[64];
            if (::poll(&p, 1, 5000) != 1)
                break;
            const ssize_t n = ::read(peer_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            got.append(buffer, int(n));
        }
        return got;
    }
    bool write(const QByteArray &data)
    {
        return ::write(peer_, data.constData(), data.size()) == data.size();
    }

private:
    int fd_ = -1;
    int peer_ = -1;
    quint16 port_ = 0;
};

QStringList builtModule()
{
    return module_places(QStringLiteral(ZT7_BUILD_DIR), QLatin1String(lines_module_file));
}

} // namespace

class tst_lines_module : public QObject
{
    Q_OBJECT
private slots:
    void linesComeWithTheModule();
    void moduleThatCannotBeLoaded_data();
    void moduleThatCannotBeLoaded();
};

// Nothing of Qt Network or Qt Serial Port is in the process until a port choice needs the
// network line; then the module's line carries an exchange both ways, and the module's serial
// port and adapters' list answer too.
void tst_lines_module::linesComeWithTheModule()
{
    QVERIFY(!loaded("libQt6Network"));
    QVERIFY(!loaded("libQt6SerialPort"));
    ModuleLines lines(builtModule());
    Listener server;
    QVERIFY(server.port() != 0);
    const QString address = QStringLiteral("tcp://127.0.0.1:%1").arg(server.port());
    QString device = address;
    PortRouter port(lines, [&device](int) {
        PortTarget t;
        t.device = device;
        return t;
    });
    port.setSettings(QStringLiteral("38400,n,8,2"));
    QVERIFY(!loaded("libQt6Network")); // settings alone ask for no line

    port.setPortNumber(1);
    QVERIFY(loaded("libQt6Network"));
    QVERIFY(port.network());
    QVERIFY2(port.open(), qPrintable(port.lastErrorText()));
    QVERIFY(server.accept());
    QVERIFY(port.write("VER?\r"));
    QCOMPARE(server.read(5), QByteArray("VER?\r"));
    QVERIFY(server.write("OK\r"));
    QVERIFY(port.waitForData(5000));
    QByteArray reply = port.readAll();
    for (int i = 0; i < 50 && reply.size() < 3 && port.waitForData(100); ++i)
        reply += port.readAll();
    QCOMPARE(reply, QByteArray("OK\r"));
    port.close();
    QVERIFY(port.network()->isConnected()); // kept between exchanges

    // A name that is not a path of this machine goes to Qt's serial port, from the same module.
    device = QStringLiteral("zt7-no-such-adapter");
    port.setPortNumber(2);
    QVERIFY(!port.open());
    QCOMPARE(port.lastError(), PortError::NotFound);
    QVERIFY2(port.lastErrorText().startsWith(device), qPrintable(port.lastErrorText()));

    ProvidedPortInfo info(lines);
    info.adapters(); // this machine may have none; asking must not fail
    QVERIFY2(info.why().isEmpty(), qPrintable(info.why()));
    QVERIFY(loaded("libQt6SerialPort"));
}

void tst_lines_module::moduleThatCannotBeLoaded_data()
{
    QTest::addColumn<QByteArray>("content"); // of the file where the module should be; empty: none
    QTest::addColumn<QString>("told");       // in the reason, besides its own words
    QTest::newRow("missing") << QByteArray() << "lib/zt7remote/modules/zt7lines.so";
    QTest::newRow("not a library") << QByteArray("not a library\n") << "zt7lines.so";
}

// Without the module the network and Qt serial ports refuse to open and say why; the terminal
// devices, which the program opens itself, do not need it. Asked again, it is tried again.
void tst_lines_module::moduleThatCannotBeLoaded()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, told);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bin")));
    const QString file = dir.filePath(QStringLiteral("bin/zt7lines.so"));
    if (!content.isEmpty()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    ModuleLines lines(module_places(dir.filePath(QStringLiteral("bin")), QLatin1String(lines_module_file)));
    QString device = QStringLiteral("tcp://127.0.0.1:9");
    PortRouter port(lines, [&device](int) {
        PortTarget t;
        t.device = device;
        return t;
    });
    for (const QString &name : {QStringLiteral("tcp://127.0.0.1:9"), QStringLiteral("COM3")}) {
        device = name;
        port.setPortNumber(1);
        QVERIFY(!port.open());
        QCOMPARE(port.lastError(), PortError::Unavailable);
        const QString why = port.lastErrorText();
        QVERIFY2(why.startsWith(name + QStringLiteral(": the program's line module cannot be loaded")),
                 qPrintable(why));
        QVERIFY2(why.contains(told), qPrintable(why));
        QVERIFY(!port.isOpen());
        QVERIFY(!port.write("VER?\r"));
    }
    QVERIFY(!port.network());

    ProvidedPortInfo info(lines);
    QVERIFY(info.adapters().isEmpty());
    QVERIFY2(info.why().contains(told), qPrintable(info.why()));

    // The port window tells the operator at once, and sends nothing.
    {
        SteadyClock clock;
        RecordingLinkView view;
        RecordingPortHost host;
        Modulo1 link(port, clock, view, command_needs);
        port_setting window(link, port, view, host);
        window.Form_Load();
        device = QStringLiteral("tcp://127.0.0.1:9");
        window.porta->setCurrentIndex(0);
        emit window.porta->activated(0);
        QVERIFY(!link.port_connected);
        QCOMPARE(view.caption, QStringLiteral("RS232 ComPort 1 NOT Connected"));
        QCOMPARE(host.told.size(), 1);
        QCOMPARE(host.told.first().first, QStringLiteral("Error"));
        const QString own = own_message("line_unavailable", Language::English);
        const QString text = host.told.first().second;
        QVERIFY2(text.startsWith(own.left(own.indexOf(QLatin1String("%1"))) + device), qPrintable(text));
        QVERIFY2(text.contains(told), qPrintable(text));
    }

    // The built module put in its place is loaded at the next port choice.
    QFile::remove(file);
    QVERIFY(QFile::copy(builtModule().first(), file));
    device = QStringLiteral("tcp://127.0.0.1:9");
    port.setPortNumber(1);
    QVERIFY(port.network());
}

QTEST_MAIN(tst_lines_module)
#include "tst_lines_module.moc"
