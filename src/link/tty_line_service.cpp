#include "link/tty_line_service.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace zt7 {

namespace {

// The speeds a terminal device is set to by name; the line runs at none other.
std::optional<speed_t> lineSpeed(int baud)
{
    struct Speed
    {
        int baud;
        speed_t code;
    };
    static constexpr Speed speeds[] = {
        {50, B50},           {75, B75},           {110, B110},         {134, B134},
        {150, B150},         {200, B200},         {300, B300},         {600, B600},
        {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
        {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
        {115200, B115200},   {230400, B230400},
#ifdef B460800
        {460800, B460800},   {500000, B500000},   {576000, B576000},   {921600, B921600},
        {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000}, {2000000, B2000000},
        {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
#endif
    };
    for (const Speed &s : speeds)
        if (s.baud == baud)
            return s.code;
    return std::nullopt;
}

// The settings written into what the device holds: raw bytes both ways (no echo by the
// driver, no CR/LF translation, no signals from control characters), the receiver on, the
// modem lines ignored, no flow control of either kind, and a read that returns at once with
// what has arrived.
void applyTo(termios &tio, const LineSettings &settings, speed_t speed)
{
    ::cfmakeraw(&tio);
    tio.c_cflag |= CREAD | CLOCAL;
    tio.c_cflag &= ~CRTSCTS;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;

    tio.c_cflag &= ~CSIZE;
    switch (settings.dataBits) {
    case 5:
        tio.c_cflag |= CS5;
        break;
    case 6:
        tio.c_cflag |= CS6;
        break;
    case 7:
        tio.c_cflag |= CS7;
        break;
    default:
        tio.c_cflag |= CS8;
        break;
    }

    tio.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    tio.c_iflag &= ~INPCK;
    switch (settings.parity) {
    case LineSettings::Parity::None:
        break;
    case LineSettings::Parity::Even:
        tio.c_cflag |= PARENB;
        break;
    case LineSettings::Parity::Odd:
        tio.c_cflag |= PARENB | PARODD;
        break;
    case LineSettings::Parity::Mark:
        tio.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case LineSettings::Parity::Space:
        tio.c_cflag |= PARENB | CMSPAR;
        break;
    }
    if (settings.parity != LineSettings::Parity::None)
        tio.c_iflag |= INPCK;

    if (settings.stopBits == LineSettings::StopBits::Two)
        tio.c_cflag |= CSTOPB;
    else
        tio.c_cflag &= ~CSTOPB;

    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
}

bool sameSettings(const termios &a, const termios &b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME] &&
           ::cfgetispeed(&a) == ::cfgetispeed(&b) && ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

// Sleeps out what is left of a wait that the line ended early with nothing to read.
void sleepRest(const QElapsedTimer &timer, int timeoutMs)
{
    const qint64 leftMs = timeoutMs - timer.elapsed();
    if (leftMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(leftMs));
}

} // namespace

TtyLineService::TtyLineService() = default;

TtyLineService::~TtyLineService()
{
    close();
}

void TtyLineService::setPortNumber(int n)
{
    number_ = n;
    device_.clear();
}

void TtyLineService::setSettings(const QString &settings)
{
    settings_ = parse_line_settings(settings);
    settingsText_ = settings;
}

bool TtyLineService::fail(PortError error, const QString &device, const QString &why)
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    error_ = error;
    errorText_ = device + QStringLiteral(": ") + why;
    return false;
}

bool TtyLineService::open()
{
    if (fd_ >= 0)
        return true;
    const QString device = deviceName();
    if (!settings_)
        return fail(PortError::Other, device,
                    QStringLiteral("the line settings \"") + settingsText_ +
                        QStringLiteral("\" do not read as baud,parity,data bits,stop bits"));
    const std::optional<speed_t> speed = lineSpeed(settings_->baud);
    if (!speed)
        return fail(PortError::Other, device,
                    QStringLiteral("the line cannot run at %1 baud (settings \"%2\")")
                        .arg(settings_->baud)
                        .arg(settingsText_));
    if (settings_->stopBits == LineSettings::StopBits::OneAndHalf)
        return fail(PortError::Other, device,
                    QStringLiteral("the line cannot send one and a half stop bits (settings \"%1\")")
                        .arg(settingsText_));

    // Non-blocking, so that an open never waits for a modem line and every read returns with
    // what has come; never our controlling terminal, so that a hang-up sends us no signal.
    const QByteArray path = QFile::encodeName(device);
    fd_ = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        const QString why = qt_error_string(error);
        if (error == ENOENT || !QFileInfo::exists(device))
            return fail(PortError::NotFound, device, why);
        if (error == EACCES || error == EPERM)
            return fail(PortError::Permission, device, why);
        if (error == EBUSY)
            return fail(PortError::Busy, device, why);
        return fail(PortError::Other, device, why);
    }

    termios held{};
    if (::tcgetattr(fd_, &held) != 0) {
        const int error = errno;
        return fail(PortError::Other, device,
                    error == ENOTTY ? QStringLiteral("not a serial line") : qt_error_string(error));
    }
    // Held for this program alone until the exchange closes it: a second program that opens
    // the device meanwhile is refused (EBUSY) instead of reading our answers.
    if (::ioctl(fd_, TIOCEXCL) != 0)
        return fail(PortError::Other, device, qt_error_string(errno));
    termios wanted = held;
    applyTo(wanted, *settings_, *speed);
    // The line keeps its settings from one exchange to the next; writing them again would only
    // cost time.
    if (!sameSettings(wanted, held) && ::tcsetattr(fd_, TCSANOW, &wanted) != 0) {
        const QString why = qt_error_string(errno);
        ::ioctl(fd_, TIOCNXCL);
        return fail(PortError::Other, device, why);
    }
    // What reached the line while it was closed belongs to no exchange of ours. What we sent
    // before the last close is left alone: a real port's close waits until it has gone out, but
    // a pseudo-terminal hands it over later, and flushing it here would drop a line reset's
    // lone CR written just before.
    ::tcflush(fd_, TCIFLUSH);
    error_ = PortError::None;
    errorText_.clear();
    return true;
}

void TtyLineService::close()
{
    if (fd_ < 0)
        return;
    // The exclusive hold belongs to the device, not to our descriptor: it would outlast the
    // close while another descriptor (a pseudo-terminal's own end) keeps the device open.
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
}

void TtyLineService::clearBuffers()
{
    if (fd_ >= 0)
        ::tcflush(fd_, TCIOFLUSH);
}

bool TtyLineService::write(const QByteArray &data)
{
    if (fd_ < 0)
        return false;
    const char *next = data.constData();
    qsizetype left = data.size();
    QElapsedTimer timer;
    timer.start();
    while (left > 0) {
        const ssize_t written = ::write(fd_, next, size_t(left));
        if (written > 0) {
            next += written;
            left -= written;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN)
            return false; // a vanished line: that shows up as a missing echo, nothing more
        const int leftMs = kWriteWaitMs - int(timer.elapsed());
        pollfd room{fd_, POLLOUT, 0};
        if (leftMs <= 0 || ::poll(&room, 1, leftMs) <= 0 || (room.revents & (POLLERR | POLLHUP | POLLNVAL)))
            return false;
    }
    return true;
}

QByteArray TtyLineService::readAll()
{
    QByteArray received;
    if (fd_ < 0)
        return received;
    constexpr qsizetype chunk = 4096;
    while (received.size() < kReadBufferBytes) {
        const qsizetype had = received.size();
        received.resize(had + chunk);
        const ssize_t got = ::read(fd_, received.data() + had, size_t(chunk));
        received.resize(had + std::max<qsizetype>(got, 0));
        if (got < 0 && errno == EINTR)
            continue;
        // Nothing more waits (0, or EAGAIN), or the line has hung up (EIO): what came is all.
        // A read shorter than asked for took everything the driver held.
        if (got < qsizetype(chunk))
            break;
    }
    return received;
}

bool TtyLineService::waitForData(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    if (fd_ < 0) {
        sleepRest(timer, timeoutMs);
        return false;
    }
    for (;;) {
        pollfd line{fd_, POLLIN, 0};
        const int leftMs = std::max(0, timeoutMs - int(timer.elapsed()));
        const int ready = ::poll(&line, 1, leftMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return false;
        if (ready > 0 && (line.revents & POLLIN) && !(line.revents & (POLLERR | POLLHUP | POLLNVAL)))
            return true;
        break;
    }
    // A hung-up line reports itself at once, and may keep saying it can be read while nothing
    // comes: only characters that really wait count. Otherwise sleep out the rest, so that the
    // caller's polling stays at its pace and costs no CPU.
    int waiting = 0;
    if (::ioctl(fd_, TIOCINQ, &waiting) == 0 && waiting > 0)
        return true;
    sleepRest(timer, timeoutMs);
    return false;
}

} // namespace zt7

#endif // Q_OS_UNIX
