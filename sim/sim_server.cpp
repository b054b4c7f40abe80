#include "sim_server.h"

#include "srecord.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

// One character at 38400 baud 8N2: start bit, 8 data bits, 2 stop bits.
constexpr long CharacterNs = 11L * 1000000000L / 38400;
// Longer lines are cut here; the rest up to the CR is dropped.
constexpr std::size_t MaxLine = 4096;
// A slot block is a handful of lines; a run of records without end record is no block.
constexpr std::size_t MaxBlockLines = 256;
constexpr char Garbage[] = "\x7F\x1F\x01";
constexpr int HangUpDrainMs = 1000;

std::string errnoText(const std::string &what)
{
    return what + ": " + std::strerror(errno);
}

timespec after(const timespec &start, long long ns)
{
    long long total = start.tv_nsec + ns;
    timespec t{};
    t.tv_sec = start.tv_sec + static_cast<time_t>(total / 1000000000LL);
    t.tv_nsec = static_cast<long>(total % 1000000000LL);
    return t;
}

} // namespace

SimServer::~SimServer()
{
    stop();
}

bool SimServer::start(const SimOptions &options, std::string *error, int tcpPort)
{
    const auto fail = [&](const std::string &text) {
        if (error)
            *error = text;
        closeLine();
        closeListener();
        if (wake_ >= 0) {
            ::close(wake_);
            wake_ = -1;
        }
        log_.close();
        return false;
    };
    if (thread_.joinable())
        return fail("the simulator is already running on " + path_);

    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0)
        return fail(errnoText("posix_openpt"));
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    if (grantpt(master_) != 0 || unlockpt(master_) != 0)
        return fail(errnoText("unlockpt"));
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0)
        return fail(errnoText("ptsname"));
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0)
        return fail(errnoText(std::string("open ") + name));
    // Raw line: no echo by the terminal driver, no CR/LF translation in either direction.
    termios tio{};
    if (::tcgetattr(slave_, &tio) != 0)
        return fail(errnoText("tcgetattr"));
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B38400);
    ::cfsetospeed(&tio, B38400);
    tio.c_cflag |= CSTOPB | CLOCAL | CREAD;
    if (::tcsetattr(slave_, TCSANOW, &tio) != 0)
        return fail(errnoText("tcsetattr"));
    const int flags = ::fcntl(master_, F_GETFL);
    if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0)
        return fail(errnoText("fcntl"));
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0)
        return fail(errnoText("eventfd"));
    if (tcpPort >= 0) {
        std::string why;
        if (!listen(tcpPort, &why))
            return fail(why);
    }
    if (!options.logPath.empty()) {
        log_.open(options.logPath, std::ios::out | std::ios::trunc);
        if (!log_)
            return fail(errnoText("cannot write the log file " + options.logPath));
    }

    {
        std::lock_guard lock(mutex_);
        options_ = options;
        model_ = InstrumentModel(options.oldModel, options.loggerEntries);
        received_.clear();
    }
    pending_.clear();
    overlong_ = false;
    block_.clear();
    answered_ = 0;
    out_ = master_;
    accepted_ = 0;
    path_ = name;
    stopping_ = false;
    thread_ = std::thread(&SimServer::serve, this);
    return true;
}

void SimServer::stop()
{
    if (thread_.joinable()) {
        stopping_ = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
        thread_.join();
    }
    closeLine();
    closeListener();
    if (wake_ >= 0) {
        ::close(wake_);
        wake_ = -1;
    }
    log_.close();
}

void SimServer::setOptions(const SimOptions &options)
{
    std::lock_guard lock(mutex_);
    options_ = options;
}

std::vector<std::string> SimServer::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

InstrumentModel SimServer::model() const
{
    std::lock_guard lock(mutex_);
    return model_;
}

void SimServer::closeLine()
{
    if (master_ >= 0) {
        if (out_ == master_)
            out_ = -1;
        ::close(master_);
        master_ = -1;
    }
    if (slave_ >= 0) {
        ::close(slave_);
        slave_ = -1;
    }
}

bool SimServer::listen(int port, std::string *error)
{
    if (port > 65535) {
        *error = "no such TCP port: " + std::to_string(port);
        return false;
    }
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listen_ < 0) {
        *error = errnoText("socket");
        return false;
    }
    const int yes = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // Loopback only: the simulator is a test and demo instrument, not a service for the network.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(listen_, 4) != 0) {
        *error = errnoText("listen on 127.0.0.1:" + std::to_string(port));
        closeListener();
        return false;
    }
    socklen_t length = sizeof address;
    if (::getsockname(listen_, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        *error = errnoText("getsockname");
        closeListener();
        return false;
    }
    tcpPort_ = ntohs(address.sin_port);
    return true;
}

void SimServer::acceptClient()
{
    const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    // A serial-to-network box serves one connection: the newcomer takes the line over.
    closeClient();
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    client_ = fd;
    ++accepted_;
    pending_.clear();
    overlong_ = false;
}

void SimServer::closeClient()
{
    if (client_ < 0)
        return;
    if (out_ == client_)
        out_ = -1;
    // FIN after what was written, so the echo already sent still reaches the program.
    ::shutdown(client_, SHUT_WR);
    ::close(client_);
    client_ = -1;
}

void SimServer::closeListener()
{
    closeClient();
    if (listen_ >= 0) {
        ::close(listen_);
        listen_ = -1;
    }
    tcpPort_ = -1;
}

void SimServer::serve()
{
    // Characters at the line's own pace: the system would let each timed wake-up of this
    // thread run up to 50 us late, and the last character of an answer with it.
    ::prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
    char buffer[4096];
    while (!stopping_) {
        pollfd fds[4] = {{wake_, POLLIN, 0}};
        nfds_t count = 1;
        int master = -1, listener = -1, client = -1;
        if (master_ >= 0) {
            master = static_cast<int>(count);
            fds[count++] = {master_, POLLIN, 0};
        }
        if (listen_ >= 0) {
            listener = static_cast<int>(count);
            fds[count++] = {listen_, POLLIN, 0};
        }
        if (client_ >= 0) {
            client = static_cast<int>(count);
            fds[count++] = {client_, POLLIN, 0};
        }
        // Hung up with no listener: nothing but stop() can come.
        const int ready = ::poll(fds, count, count == 1 ? -1 : 500);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        if (fds[0].revents != 0)
            break;
        if (client >= 0 && fds[client].revents != 0) {
            const ssize_t got = ::read(client_, buffer, sizeof buffer);
            if (got > 0) {
                out_ = client_;
                takeBytes(buffer, static_cast<std::size_t>(got));
            } else if (!(got < 0 && (errno == EAGAIN || errno == EINTR))) {
                closeClient(); // the program went away
            }
            continue;
        }
        if (listener >= 0 && (fds[listener].revents & POLLIN)) {
            acceptClient();
            continue;
        }
        if (master >= 0 && fds[master].revents != 0) {
            if (fds[master].revents & POLLIN) {
                const ssize_t got = ::read(master_, buffer, sizeof buffer);
                if (got > 0) {
                    out_ = master_;
                    takeBytes(buffer, static_cast<std::size_t>(got));
                    continue;
                }
                if (got < 0 && (errno == EAGAIN || errno == EINTR))
                    continue;
            }
            // Hang-up or error on the master (only when every slave descriptor is gone): keep
            // waiting without spinning.
            pause(50);
        }
    }
}

void SimServer::takeBytes(const char *data, std::size_t size)
{
    for (std::size_t i = 0; i < size && out_ >= 0; ++i) {
        const char c = data[i];
        if (c == '\r') {
            const std::string line = std::move(pending_);
            pending_.clear();
            overlong_ = false;
            handleLine(line);
        } else if (c != '\n') {
            if (pending_.size() < MaxLine && !overlong_)
                pending_ += c;
            else
                overlong_ = true;
        }
    }
}

void SimServer::handleLine(const std::string &line)
{
    SimOptions options;
    {
        std::lock_guard lock(mutex_);
        received_.push_back(line);
        options = options_;
    }
    if (log_.is_open())
        log_ << line << '\n' << std::flush;

    // The lone CR the program sends to reset the line gets no answer.
    if (line.empty())
        return;
    if (handleBlockLine(line, options))
        return;
    if (options.silent)
        return;

    ++answered_;
    std::string front = options.garbage ? Garbage : "";
    if (!options.noEcho)
        front += line + "\r";
    std::string answer;
    if (options.errorEvery > 0 && answered_ % options.errorEvery == 0) {
        answer = "ERROR\r";
    } else {
        std::lock_guard lock(mutex_);
        model_.setOldModel(options.oldModel);
        answer = model_.answer(line);
    }
    reply(front, answer, options.hangupAfter > 0 && answered_ == options.hangupAfter, options);
}

bool SimServer::handleBlockLine(const std::string &line, const SimOptions &options)
{
    if (srecord::headerSlot(line)) {
        block_ = {line};
        return true;
    }
    if (block_.empty())
        return false;
    if (line[0] != 'S' || block_.size() >= MaxBlockLines) {
        // Not a record: the block was broken off; the line is an ordinary command.
        block_.clear();
        return false;
    }
    block_.push_back(line);
    if (line.rfind("S9", 0) != 0)
        return true;

    std::vector<std::string> lines;
    lines.swap(block_);
    if (options.silent)
        return true;
    bool stored = false;
    {
        std::lock_guard lock(mutex_);
        stored = model_.storeSatelliteBlock(lines);
    }
    reply("", stored ? "OK\r" : "ERROR\r", false, options);
    return true;
}

void SimServer::reply(const std::string &front, const std::string &answer, bool hangUpAfterFront,
                      const SimOptions &options)
{
    if (!hangUpAfterFront && !options.noOk && options.delayMs <= 0) {
        send(front + answer, options.wire);
        return;
    }
    if (!send(front, options.wire))
        return;
    if (hangUpAfterFront) {
        hangUp();
        return;
    }
    if (options.noOk)
        return;
    if (pause(options.delayMs))
        send(answer, options.wire);
}

bool SimServer::send(const std::string &bytes, bool wire)
{
    std::size_t done = 0;
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    while (done < bytes.size()) {
        if (stopping_ || out_ < 0)
            return false;
        std::size_t chunk = bytes.size() - done;
        if (wire) {
            // Each character leaves at the end of its own character time, counted from the
            // start of the answer, so late wake-ups do not add up.
            const timespec deadline = after(start, static_cast<long long>(done + 1) * CharacterNs);
            while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
            }
            chunk = 1;
        }
        const ssize_t written = out_ == client_ ? ::send(out_, bytes.data() + done, chunk, MSG_NOSIGNAL)
                                                : ::write(out_, bytes.data() + done, chunk);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EAGAIN) {
            if (!waitWritable())
                return false;
        } else if (!(written < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}

bool SimServer::waitWritable()
{
    // The program's side holds back what it has not read (its port may be closed); wait for
    // room, but give way at once to stop().
    pollfd fds[2] = {{out_, POLLOUT, 0}, {wake_, POLLIN, 0}};
    while (!stopping_) {
        const int ready = ::poll(fds, 2, 1000);
        if (ready < 0 && errno != EINTR)
            return false;
        if (fds[1].revents != 0)
            return false;
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
            return false;
        if (fds[0].revents & POLLOUT)
            return true;
    }
    return false;
}

bool SimServer::pause(int ms)
{
    if (ms <= 0)
        return !stopping_;
    pollfd wake{wake_, POLLIN, 0};
    ::poll(&wake, 1, ms);
    return !stopping_;
}

void SimServer::hangUp()
{
    if (out_ >= 0 && out_ == client_) {
        closeClient();
        block_.clear();
        return;
    }
    // Closing the master flushes whatever the program has not read yet. Let the echo reach it
    // first: wait (bounded, for a program whose port is closed) until the line's input queue,
    // seen through our own slave descriptor, is empty.
    for (int waited = 0; waited < HangUpDrainMs; waited += 5) {
        int queued = 0;
        if (!pause(5) || ::ioctl(slave_, TIOCINQ, &queued) != 0 || queued == 0)
            break;
    }
    closeLine();
    block_.clear();
}
