// zt7sim: the ZT7 instrument on a pseudo-terminal. Prints the device to open as its first line
// (with --tcp, the address of its network line as the second), then serves until SIGTERM or
// SIGINT (or, with --stdin-eof, until standard input ends).

#include "sim_server.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// The caller picks the stream: --help prints to stdout and ends with status 0, a wrong option
// prints to stderr and ends with status 2, so a script reading stdout never gets the list by
// mistake.
void usage(std::FILE *out)
{
    std::fputs("usage: zt7sim [options]\n"
               "  --log FILE            write every received line to FILE, one a line\n"
               "  --silent              read and log, never answer\n"
               "  --error-every N       answer ERROR to every N-th command\n"
               "  --no-echo             answer without echoing the command\n"
               "  --garbage             send a few non-printable bytes before each echo\n"
               "  --delay-ms N          wait N ms between the echo and the answer\n"
               "  --wire                pace output at the character time of 38400 baud 8N2\n"
               "  --hangup-after N      hang up the line after the echo of the N-th answer\n"
               "  --no-ok               echo commands, never send the rest of the answer\n"
               "  --old-model           firmware without the satellite locator\n"
               "  --logger-entries N    start with N entries in the data logger\n"
               "  --tcp PORT            also listen on 127.0.0.1:PORT (0: a free port) as a raw\n"
               "                        serial-to-network server; prints tcp://127.0.0.1:PORT\n"
               "  --stdin-eof           also end when standard input reaches end of file\n"
               "  --help                show this list\n"
               "  --version             show the version\n",
               out);
}

// Accepts a whole number from 0 to 1000000000, a ceiling that still fits a 32-bit int. On failure
// *value keeps what it had. "12x" fails because parsing stops at the x, and "" fails because end
// never moves past text.
bool count(const char *text, int *value)
{
    char *end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would make a good number look out of range.
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || n < 0 || n > 1000000000L)
        return false;
    *value = static_cast<int>(n);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    SimOptions options;
    bool stdinEof = false;
    // -1 stands for "no --tcp given". count() refuses negative numbers, so the command line cannot
    // produce it, and 0 stays free to ask for any free port.
    int tcpPort = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Set only by the options that take a number, and null again for each argument, so plain
        // flags skip the value check after the chain.
        int *number = nullptr;
        if (arg == "--help") {
            usage(stdout);
            return 0;
        } else if (arg == "--version") {
            std::fputs("zt7sim " ZT7_VERSION "\n", stdout);
            return 0;
        } else if (arg == "--silent") {
            options.silent = true;
        } else if (arg == "--no-echo") {
            options.noEcho = true;
        } else if (arg == "--garbage") {
            options.garbage = true;
        } else if (arg == "--wire") {
            options.wire = true;
        } else if (arg == "--no-ok") {
            options.noOk = true;
        } else if (arg == "--old-model") {
            options.oldModel = true;
        } else if (arg == "--stdin-eof") {
            stdinEof = true;
        } else if (arg == "--log" && i + 1 < argc) {
            // A --log in last place fails the condition above and ends in the final branch as a
            // missing value.
            options.logPath = argv[++i];
        } else if (arg == "--error-every") {
            number = &options.errorEvery;
        } else if (arg == "--delay-ms") {
            number = &options.delayMs;
        } else if (arg == "--hangup-after") {
            number = &options.hangupAfter;
        } else if (arg == "--logger-entries") {
            number = &options.loggerEntries;
        } else if (arg == "--tcp") {
            number = &tcpPort;
        } else {
            std::fprintf(stderr, "zt7sim: unknown option or missing value: %s\n", arg.c_str());
            usage(stderr);
            return 2;
        }
        // ++i consumes the value only when there is one. With "--delay-ms 50", i moves on to "50"
        // here and the loop then steps to the next option; arg still holds the option's name for
        // the message.
        if (number && (i + 1 >= argc || !count(argv[++i], number))) {
            std::fprintf(stderr, "zt7sim: %s needs a whole number\n", arg.c_str());
            return 2;
        }
    }
    // count() allows far more than a port number can hold, so the port has its own upper limit.
    if (tcpPort > 65535) {
        std::fprintf(stderr, "zt7sim: --tcp needs a port from 0 to 65535\n");
        return 2;
    }

    // Block the ending signals before the serving thread starts, so that only the signalfd
    // below sees them.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    if (sigprocmask(SIG_BLOCK, &ending, nullptr) != 0) {
        std::perror("zt7sim: sigprocmask");
        return 1;
    }
    // A blocked signal stays pending and makes this descriptor readable, so the loop below ends
    // normally and server.stop() is reached.
    const int signals = signalfd(-1, &ending, SFD_CLOEXEC);
    if (signals < 0) {
        std::perror("zt7sim: signalfd");
        return 1;
    }

    SimServer server;
    std::string error;
    if (!server.start(options, &error, tcpPort)) {
        std::fprintf(stderr, "zt7sim: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", server.devicePath().c_str());
    // The server's own port is printed, not the option's value, since --tcp 0 leaves the choice
    // open until the server listens.
    if (server.tcpPort() >= 0)
        std::printf("tcp://127.0.0.1:%d\n", server.tcpPort());
    // Output to a pipe is buffered in full, so without the flush a program that started this one
    // would wait for the device path while the loop below blocks.
    std::fflush(stdout);

    pollfd fds[2] = {{signals, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    // Without --stdin-eof only the first entry is polled, so a closed or redirected standard input
    // cannot end the program.
    const nfds_t watched = stdinEof ? 2 : 1;
    for (;;) {
        if (::poll(fds, watched, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents != 0)
            break;
        // Any event counts, not just POLLIN: a pipe whose writer has gone may report only a
        // hang-up, and the read then returns 0.
        if (stdinEof && fds[1].revents != 0) {
            char discard[256];
            const ssize_t got = ::read(STDIN_FILENO, discard, sizeof discard);
            // Input that did arrive is thrown away and the loop goes on. End of file or a real
            // error ends it, while an interrupted read is tried again.
            if (got <= 0 && !(got < 0 && errno == EINTR))
                break;
        }
    }
    server.stop();
    ::close(signals);
    return 0;
}
