/*
 * Finds and opens the database a command works on, and copies plans from one database to another.
 * database_of turns the options and the kept settings into a DatabaseTarget without opening it;
 * open_database opens such a target and turns a DbError into a message. db_copy checks its command
 * line first, then opens the source and looks up the asked plans in it, and opens the target last,
 * because that opening may make a new file or new tables. Failures are reported through Output
 * where they are found, and the caller is left with an exit code to pass on.
 */
#include "ctl/ctl_db.h"

#include "core/own_messages.h"
#include "ctl/ctl_session.h"
#include "db/db_copy.h"
#include "db/db_schema.h"
#include "db/dbengine.h"
#include "jobs/kept_settings.h"
#include "plans/plan_file.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>

namespace zt7::ctl {

namespace {

// The refusal of a database that cannot be opened, in the words the desktop program's start-up
// uses for it.
QString refusal(const DatabaseTarget &target, const DbError &e, Output &out)
{
    const QString shown = target.shown();
    const auto msg = [&](const char *key) { return own_message(key, out.language()); };
    // Being in use is handled before the engines part ways, so files and servers share these
    // words. The process number is shown just when the error carries one above 0.
    if (e.kind() == DbError::Kind::InUse)
        return e.holderPid() > 0 ? msg("db_in_use_pid").arg(shown).arg(e.holderPid())
                                 : msg("db_in_use").arg(shown);
    if (target.engine == DbEngine::File) {
        QString text = e.message();
        // The location goes in front unless the message already holds it in one of its two
        // spellings, the raw path or the shown one, so that the user does not read it twice.
        if (!text.contains(target.filePath) && !text.contains(shown))
            text = shown + QStringLiteral(": ") + text;
        return text;
    }
    // A server error without a separate reason falls back to its whole message, which then fills
    // the reason's place in the texts below.
    const QString reason = e.reason().isEmpty() ? e.message() : e.reason();
    switch (e.kind()) {
    case DbError::Kind::Unreachable:
        return msg("db_server_unreachable").arg(shown, reason);
    case DbError::Kind::NotOurs:
        return msg("db_server_not_ours").arg(shown, reason);
    case DbError::Kind::OtherVersion:
        return msg("db_other_version").arg(shown, reason);
    case DbError::Kind::Empty:
        return msg("ctl_server_empty").arg(shown);
    default:
        return msg("db_server_failed").arg(shown, reason);
    }
}

// The database a --from or --to names; nullopt after saying why.
std::optional<DatabaseTarget> named(const char *option, const QString &text, Output &out)
{
    const TargetParse parse = parse_database_location(text);
    if (!parse.target)
        out.error(own_message("db_address_invalid", out.language()).arg(QLatin1String(option), parse.error));
    return parse.target;
}

// Lets db_copy refuse one database as both source and target. Servers are compared by their shown
// addresses, files by their paths.
bool sameDatabase(const DatabaseTarget &a, const DatabaseTarget &b)
{
    if (a.engine != b.engine)
        return false;
    if (a.engine == DbEngine::Server)
        return a.shown() == b.shown();
    const QFileInfo fa(a.filePath), fb(b.filePath);
    // canonicalFilePath follows links, so a link and the file behind it compare equal, but it
    // gives an empty string for a missing file. Without the exists() test, two different missing
    // files would both come out empty and count as the same.
    const QString pa = fa.exists() ? fa.canonicalFilePath() : fa.absoluteFilePath();
    const QString pb = fb.exists() ? fb.canonicalFilePath() : fb.absoluteFilePath();
    return pa == pb;
}

// Letter case is ignored, so an asked "home" finds a plan named "Home". This only tests for
// presence; the request keeps the spelling the user typed.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// On false the error has already been reported, so callers just return OutputError. The "-" stands
// where the message otherwise has a file name.
bool printed(Output &out, const QString &text)
{
    if (out.print(text))
        return true;
    out.error(own_message("ctl_output_failed", out.language())
                  .arg(QStringLiteral("-"), QStringLiteral("write error")));
    return false;
}

} // namespace

// exit is written only on failure; a caller may read it when nullopt comes back and must not count
// on it otherwise.
std::optional<DatabaseTarget> database_of(const Invocation &inv, Output &out, int &exit)
{
    // The option settles the matter even when its address is bad: falling through to the kept
    // server or the folder's file would run the command on a database the user did not name.
    if (inv.has("--database")) {
        const TargetParse parse = parse_database_location(inv.value("--database"));
        if (!parse.target) {
            out.error(own_message("db_address_invalid", out.language())
                          .arg(QStringLiteral("--database"), parse.error));
            exit = UsageError;
        }
        return parse.target;
    }
    // The server zt7remote is kept on ("database" in its settings, which only the operator
    // writes), as it starts without --database.
    const KeptSettings kept = open_kept_settings(kept_settings_path());
    // The message names the settings file instead of an option, and the code is DatabaseError
    // instead of UsageError, because the command line is not what has to be corrected.
    if (const QString address = kept_database_address(kept); !address.isEmpty()) {
        const TargetParse parse = parse_server_address(address);
        if (!parse.target) {
            out.error(own_message("db_address_invalid", out.language())
                          .arg(QDir::toNativeSeparators(kept.path), parse.error));
            exit = DatabaseError;
        }
        return parse.target;
    }
    // The folder zt7remote works in: the current one, or its own data folder as the desktop
    // menu entry starts it.
    QString folder = QDir::currentPath();
    // This point is reached only when no server address is kept, so the option picks the folder of
    // the file but does not override a kept server.
    if (inv.has("--app-data-folder"))
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                 QStringLiteral("/zt7remote");
    // Whether the file exists is not looked at here; open_database decides that from its create
    // argument.
    return DatabaseTarget::file(QDir(folder).filePath(QLatin1String(databaseFileName)));
}

std::unique_ptr<Database> open_database(const DatabaseTarget &target, bool create, Output &out, int &exit)
{
    // Failure is assumed from the start, so both nullptr returns below carry it; Success replaces
    // it once the opening has returned without throwing.
    exit = DatabaseError;
    if (target.engine == DbEngine::File) {
        if (!create && !QFileInfo::exists(target.filePath)) {
            out.error(own_message("ctl_no_database", out.language()).arg(target.shown()));
            return nullptr;
        }
        // A new file may be asked for in a folder that is not there yet. mkpath makes missing
        // parents too and leaves existing folders alone.
        if (create)
            QDir().mkpath(QFileInfo(target.filePath).absolutePath());
    }
    // Only a command that writes makes the tables of a server's empty database.
    OpenOptions options;
    options.createTables = create;
    try {
        auto db = Database::open(target, options);
        exit = Success;
        return db;
    } catch (const DbError &e) {
        out.error(refusal(target, e, out));
        return nullptr;
    }
}

int db_copy(const Invocation &inv, Output &out)
{
    const auto msg = [&](const char *key) { return own_message(key, out.language()); };
    // The two databases are named by --from and --to, never by the options of the others.
    if (inv.has("--database") || inv.has("--app-data-folder")) {
        out.error(msg("ctl_copy_own_options"));
        return UsageError;
    }
    if (!inv.has("--from") || !inv.has("--to")) {
        out.error(msg("ctl_copy_needs_both"));
        return UsageError;
    }
    const std::optional<DatabaseTarget> from = named("--from", inv.value("--from"), out);
    if (!from)
        return UsageError;
    const std::optional<DatabaseTarget> to = named("--to", inv.value("--to"), out);
    if (!to)
        return UsageError;
    if (sameDatabase(*from, *to)) {
        out.error(msg("ctl_copy_same").arg(from->shown()));
        return UsageError;
    }

    CopyRequest request;
    request.replace = inv.has("--replace");
    if (inv.has("--plan")) {
        // Repeated --plan options are read as one string with a name on each line: "Home\nSea"
        // asks for two plans. Since split keeps empty parts, an empty value still yields one empty
        // name and reaches the refusal below.
        for (const QString &name : inv.value("--plan").split(QLatin1Char('\n'))) {
            // An empty name (an unset variable in a script) must not turn into every plan.
            if (name.trimmed().isEmpty()) {
                out.error(msg("ctl_bad_value").arg(QStringLiteral("--plan"), name, msg("ctl_a_plan_name")));
                return UsageError;
            }
            request.plans << name.trimmed();
        }
    }

    int exit = Success;
    // create is false for the source, so a mistyped --from is refused instead of becoming a new
    // database.
    auto source = open_database(*from, false, out, exit);
    if (!source)
        return exit;
    // A plan the source does not have is told before the target is opened (or a missing
    // target file made).
    try {
        const QStringList there = plan_names(*source);
        // Without --plan the list is empty, the loop does nothing and the request goes on as one
        // for every plan. The first name not found ends the command.
        for (const QString &asked : request.plans) {
            if (std::none_of(there.begin(), there.end(),
                             [&](const QString &p) { return sameName(p, asked); })) {
                out.error(msg("ctl_copy_no_plan").arg(from->shown(), asked));
                return NotFound;
            }
        }
    } catch (const DbError &e) {
        out.error(msg("ps_db_failed").arg(e.message()));
        return DatabaseError;
    }
    auto target = open_database(*to, true, out, exit);
    if (!target)
        return exit;

    CopyReport report;
    try {
        report = copy_plans(*source, *target, request);
    } catch (const DbError &e) {
        // A plan already in the target has its own exit code, BadInput, so a script can tell it
        // from a database that failed.
        if (e.kind() == DbError::Kind::Exists) {
            out.error(msg("ctl_copy_exists").arg(e.message()));
            return BadInput;
        }
        out.error(msg("ctl_copy_failed").arg(e.message()));
        return DatabaseError;
    }

    if (inv.has("--json")) {
        QJsonArray plans;
        // Each copied plan gets its own object, with "replaced" true when the report also lists
        // the name among the replaced ones.
        for (const QString &name : report.plans)
            plans.append(QJsonObject{{"name", name}, {"replaced", report.replaced.contains(name)}});
        const QJsonObject o{{"from", from->shown()},
                            {"to", to->shown()},
                            {"plans", plans},
                            {"programs", report.programs},
                            {"configurations", report.configurations},
                            {"satellites", report.satellites},
                            {"satellites_already", report.satellitesAlready}};
        return printed(out, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)))
                   ? Success
                   : OutputError;
    }
    // In one go: an address may hold %-sequences of its own.
    QString text = msg("ctl_copied")
                       .arg(from->shown(), to->shown(), QString::number(report.plans.size()),
                            QString::number(report.programs), QString::number(report.configurations),
                            QString::number(report.satellites), QString::number(report.satellitesAlready)) +
                   QLatin1Char('\n');
    // The summary line is followed by one line for each copied plan, marked where it took the
    // place of an existing one.
    for (const QString &name : report.plans)
        text += (report.replaced.contains(name) ? msg("ctl_copied_replaced").arg(name) : name) +
                QLatin1Char('\n');
    return printed(out, text) ? Success : OutputError;
}

} // namespace zt7::ctl
