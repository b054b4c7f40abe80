#include "link/qt_serial_port_service.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <chrono>
#include <thread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace zt7 {

QString deviceForPort(int n)
{
    const QByteArray named = qgetenv(QByteArray("ZT7_COM") + QByteArray::number(n));
    if (!named.isEmpty())
        return QString::fromLocal8Bit(named);
#ifdef Q_OS_WIN
    return QStringLiteral("COM") + QString::number(n);
#else
    return QStringLiteral("/dev/ttyS") + QString::number(n - 1);
#endif
}

QtSerialPortService::QtSerialPortService() = default;

QtSerialPortService::~QtSerialPortService()
{
    close();
}

void QtSerialPortService::setPortNumber(int n)
{
    number_ = n;
}

void QtSerialPortService::setSettings(const QString &settings)
{
    // "38400,n,8,2": baud, parity letter, data bits, stop bits. A field that does not read is
    // left as it was.
    const QStringList fields = settings.split(u',');
    if (fields.size() > 0) {
        bool ok = false;
        const int baud = fields[0].trimmed().toInt(&ok);
        if (ok && baud > 0)
            baud_ = baud;
    }
    if (fields.size() > 1) {
        const QString p = fields[1].trimmed().toLower();
        if (p == QLatin1String("n"))
            parity_ = QSerialPort::NoParity;
        else if (p == QLatin1String("e"))
            parity_ = QSerialPort::EvenParity;
        else if (p == QLatin1String("o"))
            parity_ = QSerialPort::OddParity;
        else if (p == QLatin1String("m"))
            parity_ = QSerialPort::MarkParity;
        else if (p == QLatin1String("s"))
            parity_ = QSerialPort::SpaceParity;
    }
    if (fields.size() > 2) {
        const int bits = fields[2].trimmed().toInt();
        if (bits >= 5 && bits <= 8)
            dataBits_ = QSerialPort::DataBits(bits);
    }
    if (fields.size() > 3) {
        const QString s = fields[3].trimmed();
        if (s == QLatin1String("1"))
            stopBits_ = QSerialPort::OneStop;
        else if (s == QLatin1String("1.5"))
            stopBits_ = QSerialPort::OneAndHalfStop;
        else if (s == QLatin1String("2"))
            stopBits_ = QSerialPort::TwoStop;
    }
}

bool QtSerialPortService::open()
{
    if (port_.isOpen())
        return true;
    const QString device = deviceForPort(number_);
    port_.setPortName(device);
    port_.setBaudRate(baud_);
    port_.setParity(parity_);
    port_.setDataBits(dataBits_);
    port_.setStopBits(stopBits_);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    port_.clearError();
    if (!port_.open(QIODevice::ReadWrite)) {
        noteOpenFailure(device);
        port_.clearError();
        return false;
    }
    // What reached the line while it was closed belongs to no exchange of ours.
    port_.clear();
    port_.clearError();
    error_ = PortError::None;
    errorText_.clear();
    return true;
}

void QtSerialPortService::noteOpenFailure(const QString &device)
{
    const QSerialPort::SerialPortError qtError = port_.error();
    errorText_ = device + QStringLiteral(": ") + port_.errorString();
    if (qtError == QSerialPort::DeviceNotFoundError || !QFileInfo::exists(device)) {
        error_ = PortError::NotFound;
        return;
    }
    if (qtError == QSerialPort::PermissionError) {
        // Qt reports a device held by another program (its lock file, or exclusive use) as a
        // permission error too; the file's own access rights tell the two apart.
#ifdef Q_OS_UNIX
        const QByteArray path = QFile::encodeName(device);
        error_ = ::access(path.constData(), R_OK | W_OK) == 0 ? PortError::Busy : PortError::Permission;
#else
        error_ = PortError::Busy;
#endif
        return;
    }
    error_ = PortError::Other;
}

void QtSerialPortService::close()
{
    if (port_.isOpen())
        port_.close();
    port_.clearError();
}

bool QtSerialPortService::isOpen() const
{
    return port_.isOpen();
}

void QtSerialPortService::clearBuffers()
{
    if (!port_.isOpen())
        return;
    port_.clear(QSerialPort::AllDirections);
    port_.clearError();
}

bool QtSerialPortService::write(const QByteArray &data)
{
    if (!port_.isOpen())
        return false;
    // Flushing hands the character to the line now, before the caller's pause, instead of
    // leaving it in Qt's buffer for an event loop that does not run during an exchange.
    const qint64 written = port_.write(data);
    port_.flush();
    const bool ok = written == data.size() && port_.error() == QSerialPort::NoError;
    // A vanished line fails every write; that shows up as a missing echo, nothing more.
    port_.clearError();
    return ok;
}

QByteArray QtSerialPortService::readAll()
{
    if (!port_.isOpen())
        return {};
    // Nothing runs the event loop during an exchange, so pull what the line holds now.
    while (port_.waitForReadyRead(0)) {
    }
    port_.clearError();
    return port_.readAll();
}

bool QtSerialPortService::waitForData(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    if (port_.isOpen()) {
        if (port_.bytesAvailable() > 0)
            return true;
        if (port_.waitForReadyRead(timeoutMs))
            return true;
        port_.clearError();
    }
    // A hung-up line (or a closed port) returns from the wait at once with nothing: sleep out
    // the rest of the slice, so the caller's polling stays at its pace and costs no CPU.
    const qint64 leftMs = timeoutMs - timer.elapsed();
    if (leftMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(leftMs));
    return port_.isOpen() && port_.bytesAvailable() > 0;
}

} // namespace zt7
