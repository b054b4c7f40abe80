#pragma once
// The serial line as the command transport sees it: a port number, the line settings,
// open/close around each exchange, and raw reads and writes. The real one drives QSerialPort;
// tests put a scripted port or the simulator's pseudo-terminal behind the same calls.

#include <QByteArray>
#include <QString>

namespace zt7 {

// Why the last open() failed, so the port window can tell the operator what to do. Unreachable:
// a network line whose server refused the connection, or did not answer in time. Unavailable:
// this program cannot open that kind of line at all (its module is missing or broken).
enum class PortError { None, NotFound, Permission, Busy, Unreachable, Unavailable, Other };

class SerialPortService
{
public:
    virtual ~SerialPortService() = default;

    virtual void setPortNumber(int n) = 0;
    virtual int portNumber() const = 0;
    // "38400,n,8,2": baud, parity, data bits, stop bits.
    virtual void setSettings(const QString &settings) = 0;

    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Drops whatever waits in the receive and transmit buffers.
    virtual void clearBuffers() = 0;
    virtual bool write(const QByteArray &data) = 0;
    // Everything received so far; empty when nothing came.
    virtual QByteArray readAll() = 0;
    // Blocks up to timeoutMs for received data; true when some is waiting. Never spins: a line
    // that has vanished behaves as a silent one and this still sleeps out its time.
    virtual bool waitForData(int timeoutMs) = 0;
    // The link has been declared lost: the line is ended for real. A serial port is closed; a
    // network line also ends the connection it keeps between exchanges, so that nothing more is
    // read into memory behind the transport's back (the next open() connects anew).
    virtual void endLink() = 0;
    // The other side has ended the line and everything it sent has been read: nothing more can
    // come. A network connection the server closed; a serial line cannot tell (a pulled cable is
    // a silent line).
    virtual bool closedByPeer() const = 0;

    // The device that port number n opens on this machine, e.g. /dev/ttyS0 or $ZT7_COM1.
    virtual QString deviceName() const = 0;
    virtual PortError lastError() const = 0;
    virtual QString lastErrorText() const = 0;
};

// Port n opens the device named by $ZT7_COM<n> when set, else COM<n> on Windows, /dev/ttyS<n-1> elsewhere.
QString device_for_port(int n);

} // namespace zt7
