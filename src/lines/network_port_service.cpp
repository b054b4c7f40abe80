#include "lines/network_port_service.h"

#include <QElapsedTimer>

#include <chrono>
#include <thread>

namespace zt7 {

NetworkPortService::NetworkPortService() = default;

NetworkPortService::~NetworkPortService()
{
    socket_.abort();
}

void NetworkPortService::setAddress(const QString &device)
{
    if (device == device_)
        return;
    disconnectLine();
    device_ = device;
    address_ = parse_network_address(device);
}

void NetworkPortService::disconnectLine()
{
    open_ = false;
    session_ = false;
    // abort, not disconnectFromHost: nothing the program wrote is waiting, and a lingering
    // close would need the event loop.
    socket_.abort();
}

bool NetworkPortService::isConnected() const
{
    return socket_.state() == QAbstractSocket::ConnectedState;
}

void NetworkPortService::setPortNumber(int n)
{
    number_ = n;
    disconnectLine();
}

bool NetworkPortService::connectLine()
{
    socket_.abort();
    socket_.setReadBufferSize(kReadBufferBytes);
    socket_.connectToHost(address_->host, address_->port);
    if (!socket_.waitForConnected(kConnectMs)) {
        error_ = PortError::Unreachable;
        errorText_ = device_ + QStringLiteral(": ") +
                     (socket_.error() == QAbstractSocket::SocketTimeoutError
                          ? QStringLiteral("no answer within %1 s").arg(kConnectMs / 1000)
                          : socket_.errorString());
        socket_.abort();
        return false;
    }
    // Each character of a command must leave when it is written, not wait for the next one.
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // A box that is switched off without closing the connection is found out in the end.
    socket_.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    session_ = true;
    return true;
}

bool NetworkPortService::open()
{
    if (open_)
        return true;
    if (!address_) {
        error_ = PortError::Other;
        errorText_ = device_ + QStringLiteral(": not a network address of the form tcp://HOST:PORT");
        return false;
    }
    // Only a port choice (or a line ended by the program) connects anew: a connection the server
    // closed is a lost link, whenever it closed. A fresh connection here, without the probe's
    // drain, could hand a late answer to the next command.
    if (!session_ && !connectLine())
        return false;
    // What arrived between two exchanges belongs to neither.
    dropReceived();
    if (!isConnected()) {
        error_ = PortError::Other;
        errorText_ = device_ + QStringLiteral(": the server closed the connection");
        return false;
    }
    open_ = true;
    error_ = PortError::None;
    errorText_.clear();
    return true;
}

void NetworkPortService::close()
{
    open_ = false;
}

void NetworkPortService::dropReceived()
{
    // Qt takes at most one read buffer at a time; a few of them clear what a server kept for us,
    // and a line that goes on sending is the exchange's to judge.
    for (int round = 0; round < 8; ++round) {
        while (isConnected() && socket_.waitForReadyRead(0)) {
        }
        if (socket_.readAll().isEmpty())
            return;
    }
}

void NetworkPortService::clearBuffers()
{
    if (open_)
        dropReceived();
}

bool NetworkPortService::write(const QByteArray &data)
{
    if (!open_ || !isConnected())
        return false;
    const qint64 written = socket_.write(data);
    // Hands the bytes to the system now: no event loop runs during an exchange to do it later.
    socket_.flush();
    return written == data.size();
}

QByteArray NetworkPortService::readAll()
{
    if (!open_)
        return {};
    // A connection the server closed still holds what came before the close.
    while (isConnected() && socket_.waitForReadyRead(0)) {
    }
    return socket_.readAll();
}

bool NetworkPortService::closedByPeer() const
{
    // The program ends its connections only in disconnectLine(), which also ends the session.
    return session_ && !isConnected() && socket_.bytesAvailable() == 0;
}

bool NetworkPortService::waitForData(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    if (open_) {
        if (socket_.bytesAvailable() > 0)
            return true;
        if (isConnected() && socket_.waitForReadyRead(timeoutMs))
            return true;
    }
    // A closed connection returns from the wait at once: sleep out the rest of the slice, so a
    // dropped line is a silent one to the transport and costs no CPU.
    const qint64 leftMs = timeoutMs - timer.elapsed();
    if (leftMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(leftMs));
    return open_ && socket_.bytesAvailable() > 0;
}

} // namespace zt7
