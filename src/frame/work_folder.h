#pragma once
// The folder the program works in: the database and its working files live there. Started
// from a shell it is the current folder, as always. The desktop menu entry passes
// --app-data-folder: a program started from a menu has the home folder as its current folder,
// where its database would sit among the user's own files, so it works in a folder of its own
// (QStandardPaths::AppDataLocation, e.g. ~/.local/share/zt7remote), made when missing.

#include <QString>
#include <QStringList>

namespace zt7 {

inline constexpr const char *kAppDataFolderOption = "--app-data-folder";
// --database postgresql://[USER@]HOST[:PORT]/DBNAME[?host=/SOCKET/FOLDER] (or --database=...):
// the plan database on a server instead of the local file.
inline constexpr const char *kDatabaseOption = "--database";

struct WorkFolderChoice
{
    bool ok = false;
    QString folder;   // the folder now current
    QString database; // the server address given with --database, checked; empty without it
    QString error;    // why not, when !ok: an unknown option (then the list of the options, ending
                      // with a newline), a --database that names no server, or a folder that
                      // cannot be made
};

// arguments: the command line without the program name, after Qt took its own options.
// Changes the current folder when --app-data-folder is given.
WorkFolderChoice enter_work_folder(const QStringList &arguments);

} // namespace zt7
