/*
 * Settles which Qt platform the windows go to, through environment variables, which Qt reads when
 * the application object is built; choose() therefore has to run before that. A platform already
 * set wins, then an existing display, then an Xvfb started here, and last the offscreen platform.
 * The process id kept from a successful start is what the CPU reading and the destructor work on;
 * without one, both leave the system alone.
 */
#include "bench_display.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

BenchDisplay::~BenchDisplay()
{
    // The guard matters: kill() with -1 would signal every process the user may signal. Waiting
    // afterwards reaps the child.
    if (server_ > 0) {
        ::kill(server_, SIGTERM);
        ::waitpid(server_, nullptr, 0);
    }
}

void BenchDisplay::choose()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty()) {
        // A prefix test, as the platform name may carry options after a colon.
        x_ = platform.startsWith("xcb");
        description_ =
            QString::fromLocal8Bit(platform) +
            (x_ ? QStringLiteral(" (") + qEnvironmentVariable("DISPLAY") + QLatin1Char(')') : QString());
        return;
    }
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        x_ = true;
        description_ = QStringLiteral("xcb (") + qEnvironmentVariable("DISPLAY") + QLatin1Char(')');
        return;
    }
    if (startXvfb())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    description_ = QStringLiteral("offscreen (no X server: Xvfb could not be started)");
}

bool BenchDisplay::startXvfb()
{
    int fds[2];
    // Close-on-exec keeps both pipe ends out of Xvfb; the copy made on descriptor 3 below does not
    // carry the flag and stays open there.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    // Xvfb writes the display number it took to the descriptor it is given, once it listens.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char program[] = "Xvfb";
    char displayfd[] = "-displayfd";
    char three[] = "3";
    char screen[] = "-screen";
    char zero[] = "0";
    char size[] = "1600x1200x24";
    char nolisten[] = "-nolisten";
    char tcp[] = "tcp";
    char *argv[] = {program, displayfd, three, screen, zero, size, nolisten, tcp, nullptr};
    pid_t pid = -1;
    // Returns an error number rather than setting errno, so 0 means started.
    const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return false;
    }
    QByteArray number;
    pollfd wait{fds[0], POLLIN, 0};
    // The 10 seconds apply to each byte, not to the whole number. If Xvfb exits early, its end of
    // the pipe closes, read() returns 0 and the loop stops; that works only because our own write
    // end is closed above.
    while (!number.endsWith('\n') && ::poll(&wait, 1, 10000) > 0) {
        char c = 0;
        if (::read(fds[0], &c, 1) != 1)
            break;
        number += c;
    }
    ::close(fds[0]);
    // Without the newline the number may be missing or cut short, so the child is ended and reaped
    // here, before server_ is set.
    if (!number.endsWith('\n')) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        return false;
    }
    server_ = pid;
    // "99\n" becomes ":99".
    const QByteArray display = ':' + number.trimmed();
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    x_ = true;
    description_ = QStringLiteral("xcb (private Xvfb ") + QString::fromLatin1(display) + QLatin1Char(')');
    return true;
}

double BenchDisplay::serverCpuSeconds() const
{
    if (server_ <= 0)
        return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(server_));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The command name may itself hold spaces or brackets, so the split starts after the last ')'
    // and the space behind it.
    const QByteArray text = stat.readAll();
    // The fields after the command name in brackets: utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    // Both are in clock ticks: 150 + 50 at 100 ticks a second is 2 s.
    return (fields[11].toDouble() + fields[12].toDouble()) / double(::sysconf(_SC_CLK_TCK));
}
