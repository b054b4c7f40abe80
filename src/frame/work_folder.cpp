/*
 * Reads the start-up options in one pass and then settles the current folder. The first bad option
 * or address ends the pass with error set and ok still false, so a caller must test ok before
 * using the other fields.
 */
#include "frame/work_folder.h"

#include "db/db_target.h"
#include "frame/command_line.h"

#include <QDir>
#include <QStandardPaths>

namespace zt7 {

WorkFolderChoice enter_work_folder(const QStringList &arguments)
{
    WorkFolderChoice choice;
    bool appData = false;
    const QString databaseOption = QLatin1String(kDatabaseOption);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String(kAppDataFolderOption)) {
            // Only noted here; the folder changes after the whole line is accepted, so a rejected
            // option leaves the current folder as it was.
            appData = true;
        } else if (argument == databaseOption || argument.startsWith(databaseOption + QLatin1Char('='))) {
            QString address;
            if (argument == databaseOption) {
                if (i + 1 >= arguments.size()) {
                    choice.error = QStringLiteral("%1 needs a server address: %1 "
                                                  "postgresql://[USER@]HOST[:PORT]/DBNAME\n")
                                       .arg(databaseOption);
                    return choice;
                }
                address = arguments[++i];
            } else {
                address = argument.mid(databaseOption.size() + 1);
            }
            // Checked here, before any window: a password in it, a bad port, no database name.
            const TargetParse parsed = parse_server_address(address);
            if (!parsed.target) {
                choice.error = parsed.error + QLatin1Char('\n');
                return choice;
            }
            // When the option is repeated, the last address wins.
            choice.database = address;
        } else {
            choice.error = QStringLiteral("unknown option: %1\n").arg(argument) + usage_text();
            return choice;
        }
    }
    if (appData) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // The order matters: the folder must exist before it can be entered, and mkpath also
        // succeeds when it already does.
        if (folder.isEmpty() || !QDir().mkpath(folder) || !QDir::setCurrent(folder)) {
            choice.error = QStringLiteral("cannot make or enter the data folder %1")
                               .arg(folder.isEmpty() ? QStringLiteral("(none known)")
                                                     : QDir::toNativeSeparators(folder));
            return choice;
        }
    }
    choice.ok = true;
    choice.folder = QDir::currentPath();
    return choice;
}

} // namespace zt7
