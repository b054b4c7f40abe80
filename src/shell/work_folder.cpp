/*
 * Reads the program's options and, when the one known option is among them, creates Qt's per-user
 * data folder and makes it the current folder, so that relative file names resolve there from then
 * on.
 */
#include "shell/work_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace zt7 {

// Every entry must be an option, so the caller passes the list without the program's name, which
// would be refused as unknown.
WorkFolderChoice enter_work_folder(const QStringList &arguments)
{
    WorkFolderChoice choice;
    bool appData = false;
    for (const QString &argument : arguments) {
        if (argument == QLatin1String(kAppDataFolderOption)) {
            appData = true;
        } else {
            choice.error = QStringLiteral("unknown option: %1 (the only option is %2)")
                               .arg(argument, QLatin1String(kAppDataFolderOption));
            return choice;
        }
    }
    // Acted on only after the whole list is read, so a wrong option leaves the current folder
    // unchanged.
    if (appData) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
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
