#include "lines/qt_serial_port_service.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <thread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace zt7 {

QtSerialPortService::QtSerialPortService() = default;

QtSerialPortService::~QtSerialPortService()
{
    close();
}

void QtSerialPortService::setPortNumber(int n)
{
    number_ = n;
    device_.clear();
}

void QtSerialPortService::setSettings(const QString &settings)
{
    settings_ = parse_line_settings(settings);
    settingsText_ = settings;
}

namespace {

QSerialPort::Parity qtParity(LineSettings::Parity parity)
{
    switch (parity) {
    case LineSettings::Parity::None:
        return QSerialPort::NoParity;
    case LineSettings::Parity::Even:
        return QSerialPort::EvenParity;
    case LineSettings::Parity::Odd:
        return QSerialPort::OddParity;
    case LineSettings::Parity::Mark:
        return QSerialPort::MarkParity;
    case LineSettings::Parity::Space:
        return QSerialPort::SpaceParity;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits qtStopBits(LineSettings::StopBits stopBits)
{
    switch (stopBits) {
    case LineSettings::StopBits::One:
        return QSerialPort::OneStop;
    case LineSettings::StopBits::OneAndHalf:
        return QSerialPort::OneAndHalfStop;
    case LineSettings::StopBits::Two:
        return QSerialPort::TwoStop;
    }
    return QSerialPort::TwoStop;
}

} // namespace

bool QtSerialPortService::open()
{
    if (port_.isOpen())
        return true;
    const QString device = deviceName();
    if (!settings_) {
        error_ = PortError::Other;
        errorText_ = device + QStringLiteral(": the line settings \"") + settingsText_ +
                     QStringLiteral("\" do not read as baud,parity,data bits,stop bits");
        return false;
    }
    port_.setPortName(device);
    port_.setBaudRate(settings_->baud);
    port_.setParity(qtParity(settings_->parity));
    port_.setDataBits(QSerialPort::DataBits(settings_->dataBits));
    port_.setStopBits(qtStopBits(settings_->stopBits));
    port_.setFlowControl(QSerialPort::NoFlowControl);
    port_.setReadBufferSize(kReadBufferBytes);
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
