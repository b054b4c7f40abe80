// zt7ctl: the ZT7 signal-level meter from the command line, on the same layers as zt7remote
// without a widget or a display.

#include "ctl/ctl_commands.h"
#include "ctl/ctl_options.h"
#include "ctl/ctl_session.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>

int main(int argc, char *argv[])
{
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    const zt7::ctl::Parsed parsed = zt7::ctl::parse_command_line(given);
    // Answered before anything else is set up: a script asks --version to find the program.
    if (parsed.ok && parsed.invocation.version && !parsed.invocation.help) {
        std::fputs(qPrintable(zt7::ctl::version_text()), stdout);
        return zt7::ctl::Success;
    }
    if (parsed.ok && parsed.invocation.help) {
        const QString help = parsed.invocation.command ? zt7::ctl::command_help(*parsed.invocation.command)
                                                       : zt7::ctl::program_help();
        std::fputs(help.toLocal8Bit().constData(), stdout);
        return zt7::ctl::Success;
    }
    if (!parsed.ok) {
        std::fprintf(stderr, "zt7ctl: %s\nTry 'zt7ctl --help'.\n", qPrintable(parsed.error));
        return zt7::ctl::UsageError;
    }

    QCoreApplication app(argc, argv);
    // The name the meter's lock file carries: the name of this program's file, so that another
    // program reading the lock finds this process under that name while it lives.
    QCoreApplication::setApplicationName(QStringLiteral("zt7ctl"));
    if (parsed.invocation.has("--trace"))
        QLoggingCategory::setFilterRules(QStringLiteral("zt7.link.debug=true"));

    zt7::ctl::Output out(zt7::ctl::language_of_environment(), parsed.invocation.has("--quiet"));
    return zt7::ctl::run_command(parsed.invocation, out);
}
