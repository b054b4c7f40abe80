/*
 * Answers the options that need no desktop and builds the texts for them. early_answer() only says
 * which answer is due; printing and ending are left to its caller.
 */
#include "frame/command_line.h"

#include "frame/work_folder.h"

namespace zt7 {

EarlyAnswer early_answer(const QStringList &arguments)
{
    // Read in the order given, so "--version --help" answers Version. Only whole arguments match,
    // and the value of another option counts too: "-style -h" answers Help.
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return EarlyAnswer::Help;
        if (argument == QLatin1String("--version"))
            return EarlyAnswer::Version;
    }
    return EarlyAnswer::None;
}

QString usage_text()
{
    // Both names go in through one arg() call, so a % inside the first is not taken for a place
    // marker. The continuation lines are indented by hand: an option name of another length moves
    // its first line out of step with them.
    return QStringLiteral(
               "usage: zt7remote [%1] [%2 postgresql://[USER@]HOST[:PORT]/DBNAME]\n"
               "       zt7remote --help | --version\n"
               "Remote control of the ZT7 TV and satellite signal-level meter over RS-232.\n"
               "\n"
               "  %1  work in the program's own data folder (usually\n"
               "                     ~/.local/share/zt7remote, made when missing) instead of\n"
               "                     the current folder; the desktop menu entry passes it\n"
               "  %2 ADDRESS  work on the plan database of a PostgreSQL server instead\n"
               "                     of the local file QEVZT7_03.db, e.g.\n"
               "                     postgresql://zt7@office/zt7plans or, on a Unix socket,\n"
               "                     postgresql:///zt7plans?host=/var/run/postgresql;\n"
               "                     \"database\" in ~/.config/zt7remote/zt7remote.ini may name it\n"
               "                     too; the password comes from ~/.pgpass or PGPASSWORD only\n"
               "  -h, --help         show this list and end\n"
               "  --version          show the version and end\n"
               "\n"
               "Qt's own options (-platform NAME, -style NAME, ...) are taken as well.\n"
               "Port n opens the device in $ZT7_COMn when it is set (a device, or tcp://HOST:PORT),\n"
               "else the adapter assigned to n in the port window, else /dev/ttyS(n-1).\n"
               "More in the manual page: man zt7remote\n")
        .arg(QLatin1String(kAppDataFolderOption), QLatin1String(kDatabaseOption));
}

QString version_text()
{
    // ZT7_VERSION has to be a quoted string: the compiler joins it to the literals beside it.
    return QStringLiteral("zt7remote " ZT7_VERSION "\n");
}

} // namespace zt7
