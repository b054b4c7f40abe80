#include "db/dbengine.h"

#include "db/db_schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <QtGlobal>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace zt7 {

DbError::DbError(const QString &message, Kind kind, qint64 holderPid)
    : std::runtime_error(message.toStdString()), kind_(kind), holderPid_(holderPid)
{
}

DbError::DbError(const QString &message, Kind kind, const QString &reason)
    : std::runtime_error(message.toStdString()), kind_(kind), holderPid_(0), reason_(reason)
{
}

QString DbError::message() const
{
    return QString::fromStdString(what());
}

struct RecordSet::State
{
    enum class Pending { None, Add, Edit };

    std::weak_ptr<detail::DbLink> link;
    const TableSchema *table = nullptr;
    // What the set was opened on, to read its members again after a rollback: the whole table,
    // or the records whose filterField equals filterValue (as stored).
    const FieldSchema *filterField = nullptr;
    QVariant filterValue;
    std::vector<qint64> rows;
    // -1 before the first record, rows.size() after the last. With `gap` set, pos is the place a
    // record deleted through this set held: between rows[pos - 1] and rows[pos].
    qsizetype pos = 0;
    bool gap = false;
    bool noMatch = false;
    Pending pending = Pending::None;
    qint64 editRow = -1;
    std::optional<qint64> seen; // the row version a pending edit must still find
    std::vector<std::pair<const FieldSchema *, QVariant>> changes;
    // The record last read, all its fields at once, and the link's write count at that moment:
    // good until this set moves or anything is saved through the link.
    mutable StoredRecord cached;
    mutable quint64 cachedGeneration = 0;

    qsizetype size() const { return qsizetype(rows.size()); }
    bool hasCurrent() const { return !gap && pos >= 0 && pos < size(); }
    QString tableName() const { return QLatin1String(table->name); }

    detail::DbLink &linkRef() const;

    qint64 currentRow() const
    {
        if (!hasCurrent())
            throw DbError(QStringLiteral("There is no current record in the table '%1'.").arg(tableName()));
        return rows[size_t(pos)];
    }

    void dropPending()
    {
        pending = Pending::None;
        editRow = -1;
        seen.reset();
        changes.clear();
    }

    void placeAt(qsizetype p)
    {
        dropPending();
        gap = false;
        pos = std::clamp<qsizetype>(p, -1, size());
        cached.key = -1;
    }

    const QVariant *changed(const FieldSchema *field) const
    {
        for (const auto &[f, v] : changes) {
            if (f == field)
                return &v;
        }
        return nullptr;
    }

    // The record `row` as stored, from the last read when that is still good. Throws DbError
    // (Gone) when the record is no longer there; `field` names what was being read.
    const StoredRecord &record(qint64 row, const FieldSchema *field) const;

    // Reads the members again from the database, staying on the current record when it is still
    // one of them, on the first otherwise.
    void reload();
};

namespace detail {

// The one connection of a Database. Record sets hold it weakly, so that a set outliving its
// database fails cleanly instead of touching a removed connection. The link knows its live
// sets so that a rolled-back transaction can put each of them back.
struct DbLink
{
    using State = RecordSet::State;

    DatabaseTarget target;
    OpenOptions options;
    QString connection;
    QSqlDatabase db;
    bool closed = false;
    // Raised by every save, rollback and new connection: a record read before is read again.
    quint64 generation = 1;
    // The depth of the scope in which a statement failed (0: none). The server throws away the
    // rest of a transaction after a failed statement, so such a scope must not claim to commit.
    int failedAt = 0;
    bool snapshot = false; // a ReadSnapshot is open
    std::vector<std::weak_ptr<State>> sets;
    // One entry per open transaction scope, innermost last: every set that was alive when the
    // scope began, with a copy of its members and position at that moment.
    std::vector<std::vector<std::pair<std::weak_ptr<State>, State>>> scopes;

    bool server() const { return target.engine == DbEngine::Server; }
    // The key that orders a table's records and names each one.
    QLatin1String key() const { return server() ? QLatin1String("id") : QLatin1String("rowid"); }
    // The comparison that finds a null value as well (a plain = never matches null).
    QLatin1String same() const
    {
        return server() ? QLatin1String("IS NOT DISTINCT FROM") : QLatin1String("IS");
    }

    // The connection, made again when the server's was lost (Qt closes it then): not in the
    // middle of a transaction or a snapshot, whose work went with the lost connection.
    QSqlDatabase use();
    // Settings of a new server connection.
    void startSession();
    // The DbError of a statement that failed.
    DbError failure(const QSqlError &error, const QString &what);

    void enrol(const std::shared_ptr<State> &set)
    {
        std::erase_if(sets, [](const std::weak_ptr<State> &w) { return w.expired(); });
        sets.push_back(set);
    }

    void beginScope()
    {
        std::vector<std::pair<std::weak_ptr<State>, State>> snapshotOfSets;
        for (const std::weak_ptr<State> &w : sets) {
            if (const std::shared_ptr<State> set = w.lock())
                snapshotOfSets.emplace_back(set, *set);
        }
        scopes.push_back(std::move(snapshotOfSets));
    }

    // After a rollback: the sets that existed when the scope began take back their state; the
    // ones opened inside it read their members again, since those may have been rolled back.
    void restoreScope()
    {
        std::vector<std::pair<std::weak_ptr<State>, State>> before = std::move(scopes.back());
        scopes.pop_back();
        ++generation;
        for (const std::weak_ptr<State> &w : sets) {
            const std::shared_ptr<State> set = w.lock();
            if (!set)
                continue;
            const auto it = std::find_if(before.begin(), before.end(),
                                         [&](const auto &entry) { return entry.first.lock() == set; });
            if (it != before.end()) {
                *set = it->second;
                continue;
            }
            try {
                // A lost server is not called again from here: the set then holds nothing.
                if (!db.isOpen())
                    throw DbError(QStringLiteral("The connection was lost."));
                set->reload();
            } catch (const DbError &) {
                // Unreadable now: it holds nothing rather than records that are gone.
                set->rows.clear();
                set->placeAt(0);
            }
        }
    }
};

} // namespace detail

namespace {

const QString fileDriver = QStringLiteral("QSQLITE");
const QString serverDriver = QStringLiteral("QPSQL");

// Taken inside the transaction that looks at a server's tables and creates or brings them up to
// date, so that two stations starting at once on an empty database do not both create them.
constexpr qint64 schemaLockKey = 0x7a7437'5f736368;

int connectionCounter = 0;

// The database's own words ("no such table: asl", "database disk image is malformed") say more
// than the driver's generic ones ("Unable to execute statement"). The server's come as
// "ERROR:  text\n(SQLSTATE)"; only the text is kept.
QString reasonOf(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    // The server's pointer into the statement ("LINE 1: ...") and its context say nothing to an
    // operator.
    for (const QLatin1String cut : {QLatin1String("\nLINE "), QLatin1String("\nCONTEXT:")}) {
        if (const qsizetype at = text.indexOf(cut); at >= 0)
            text.truncate(at);
    }
    static const QRegularExpression state(QStringLiteral("\\s*\\([0-9A-Z]{5}\\)$"));
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC):\\s*"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    text.remove(state);
    text = text.replace(space, QStringLiteral(" ")).trimmed();
    text.remove(severity);
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.isEmpty() ? QStringLiteral("unknown reason") : text;
}

const TableSchema &checkedTable(const QString &name)
{
    const TableSchema *table = find_table(name);
    if (!table)
        throw DbError(QStringLiteral("The database has no table '%1'.").arg(name));
    return *table;
}

const FieldSchema &checkedField(const TableSchema &table, const QString &name)
{
    const FieldSchema *field = find_field(table, name);
    if (!field) {
        throw DbError(
            QStringLiteral("The table '%1' has no field '%2'.").arg(QLatin1String(table.name), name));
    }
    return *field;
}

QVariant checkedValue(const TableSchema &table, const FieldSchema &field, const QVariant &value)
{
    bool ok = false;
    QVariant stored = to_storage(field, value, &ok);
    if (!ok) {
        throw DbError(QStringLiteral("The value '%1' does not fit the field '%2' of the table '%3'.")
                          .arg(value.toString(), QLatin1String(field.name), QLatin1String(table.name)));
    }
    return stored;
}

// Names come from the schema table only, never from the caller's text.
QString ident(const char *name)
{
    return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
}

QString ident(QLatin1String name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QSqlQuery run(detail::DbLink &link, const QString &sql, const QVariantList &values, const QString &what)
{
    QSqlQuery query(link.use());
    query.setForwardOnly(true);
    // A statement without values goes as it is: the server's driver prepares a statement as
    // "PREPARE ... AS ...", which takes no BEGIN, SET or CREATE (and costs two more round trips).
    if (values.isEmpty()) {
        if (!query.exec(sql))
            throw link.failure(query.lastError(), what);
        return query;
    }
    if (!query.prepare(sql))
        throw link.failure(query.lastError(), what);
    for (const QVariant &v : values)
        query.addBindValue(v);
    if (!query.exec())
        throw link.failure(query.lastError(), what);
    return query;
}

// A statement that changes records: every record read before it is read again.
QSqlQuery write(detail::DbLink &link, const QString &sql, const QVariantList &values, const QString &what)
{
    QSqlQuery query = run(link, sql, values, what);
    ++link.generation;
    return query;
}

std::vector<qint64> rowids(QSqlQuery &query)
{
    std::vector<qint64> rows;
    while (query.next())
        rows.push_back(query.value(0).toLongLong());
    return rows;
}

// The value read from the field compared as findFirst() and openFiltered() compare: text
// ignoring letter case, numbers by the database. Text is compared here on both engines: SQLite's
// NOCASE folds only the letters A to Z, and the server's lower() follows the database's locale,
// while a plan box holding città must open the plan CITTÀ as one holding abc opens ABC.
bool sameText(const QVariant &value, const QVariant &stored)
{
    if (stored.isNull())
        return value.isNull();
    return !value.isNull() && value.toString().compare(stored.toString(), Qt::CaseInsensitive) == 0;
}

// The records of the table whose field equals the stored value, in the order they were added.
// Numbers are compared by the database, null-safe (a null value finds the null fields).
std::vector<qint64> matchingRows(detail::DbLink &link, const TableSchema &table, const FieldSchema &field,
                                 const QVariant &stored, const QString &what)
{
    if (field.type != FieldType::Text) {
        QSqlQuery query = run(link,
                              QStringLiteral("SELECT %3 FROM %1 WHERE %2 %4 ? ORDER BY %3")
                                  .arg(ident(table.name), ident(field.name), link.key(), link.same()),
                              {stored}, what);
        return rowids(query);
    }
    QSqlQuery query = run(link,
                          QStringLiteral("SELECT %3, %2 FROM %1 ORDER BY %3")
                              .arg(ident(table.name), ident(field.name), link.key()),
                          {}, what);
    std::vector<qint64> rows;
    while (query.next()) {
        if (sameText(query.value(1), stored))
            rows.push_back(query.value(0).toLongLong());
    }
    return rows;
}

// The field list of a table for a SELECT: its fields in schema order, then the row version.
QString recordColumns(const TableSchema &table)
{
    QStringList names;
    for (const FieldSchema &f : table.fields)
        names << ident(f.name);
    names << QString(rowVersionColumn);
    return names.join(QLatin1String(", "));
}

// A record from a query that selected key (when withKey), then recordColumns().
StoredRecord storedRecord(const TableSchema &table, const QSqlQuery &query, bool withKey)
{
    StoredRecord r;
    int column = 0;
    if (withKey)
        r.key = query.value(column++).toLongLong();
    for (const FieldSchema &f : table.fields)
        r.values << from_storage(f, query.value(column++));
    r.version = query.value(column).toLongLong();
    return r;
}

} // namespace

// ---------------------------------------------------------------------------------------------

namespace detail {

QSqlDatabase DbLink::use()
{
    if (closed)
        throw DbError(QStringLiteral("The database is closed."));
    if (db.isOpen())
        return db;
    if (!server())
        throw DbError(QStringLiteral("The database is closed."));
    if (!scopes.empty() || snapshot) {
        throw DbError(QStringLiteral("The connection to the database server %1 was lost in the middle of "
                                     "the operation.")
                          .arg(target.shown()),
                      DbError::Kind::Unreachable);
    }
    ++generation;
    if (!db.open()) {
        const QString reason = reasonOf(db.lastError());
        throw DbError(
            QStringLiteral("The database server %1 cannot be reached: %2.").arg(target.shown(), reason),
            DbError::Kind::Unreachable, reason);
    }
    startSession();
    return db;
}

void DbLink::startSession()
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SET statement_timeout = %1").arg(options.statementTimeoutMs))) {
        const QString reason = reasonOf(query.lastError());
        db.close();
        throw DbError(
            QStringLiteral("The database server %1 cannot be used: %2.").arg(target.shown(), reason),
            DbError::Kind::Unreachable, reason);
    }
}

DbError DbLink::failure(const QSqlError &error, const QString &what)
{
    if (!scopes.empty() && failedAt == 0)
        failedAt = int(scopes.size());
    const QString reason = reasonOf(error);
    // The connection is gone when the driver closed it, or when the server said so on its way
    // down (class 08, or 57P01 to 57P03: shut down, crashed, not taking connections); it is then
    // closed here too, so that the next operation makes a new one.
    const QString state = error.nativeErrorCode();
    const bool gone = !db.isOpen() || state.startsWith(QLatin1String("08")) ||
                      state == QLatin1String("57P01") || state == QLatin1String("57P02") ||
                      state == QLatin1String("57P03");
    if (server() && gone) {
        db.close();
        ++generation;
        return DbError(QStringLiteral("%1: the connection to the database server %2 was lost (%3).")
                           .arg(what, target.shown(), reason),
                       DbError::Kind::Unreachable);
    }
    if (server() && error.nativeErrorCode() == QLatin1String("57014")) {
        return DbError(QStringLiteral("%1: the database server did not finish within %2 s (%3).")
                           .arg(what)
                           .arg(options.statementTimeoutMs / 1000.0)
                           .arg(reason));
    }
    return DbError(QStringLiteral("%1: %2.").arg(what, reason));
}

} // namespace detail

namespace {

// SQLite's answer when another connection holds a lock it needs: SQLITE_BUSY (5) or
// SQLITE_LOCKED (6), possibly as an extended code.
bool isBusy(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (ok && ((code & 0xff) == 5 || (code & 0xff) == 6))
        return true;
    return error.databaseText().contains(QLatin1String("database is locked"));
}

// The process that holds an SQLite lock on the file, or 0 when the system does not say. SQLite
// on Unix locks bytes from 0x40000000 on (the pending byte, the reserved byte and 510 shared
// bytes) with POSIX advisory locks, and F_GETLK names the holder of a lock that conflicts with
// a write lock over them. It never names the calling process itself; and closing the descriptor
// drops every POSIX lock this process holds on the file, so this runs only while no connection
// of ours has the file open.
qint64 lockHolder(const QString &path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0x40000000;
    lock.l_len = 512;
    qint64 pid = 0;
    if (::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK)
        pid = lock.l_pid;
    ::close(fd);
    return pid;
#else
    Q_UNUSED(path);
    return 0;
#endif
}

QString journalOf(const QString &path)
{
    return path + QStringLiteral("-journal");
}

bool startsLikeSQLite(const QString &path)
{
    static const QByteArray magic("SQLite format 3\0", 16);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(magic.size()) == magic;
}

struct CheckResult
{
    QString reason; // why the file is not a usable database of this program; empty when it is
    DbError::Kind kind = DbError::Kind::Unusable; // the kind of refusal the reason is
    bool inUse = false;
    bool emptied = false; // the journal rolled back a creation: the file is empty again
};

// Checks an existing file. The connection is writable so that SQLite can roll back a journal
// that a writer killed in a transaction left beside the file (a read-only one cannot, and
// would call a good file unreadable); apart from that rollback nothing is written, so a refused
// file is left exactly as it was.
CheckResult checkExisting(const QString &path, const QString &connection, int busyTimeoutMs)
{
    CheckResult result;
    QString &reason = result.reason;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            reason = file.errorString();
            return result;
        }
    }
    // With a journal beside it, the file's first page may be one the journal puts back.
    const bool journal = QFileInfo(journalOf(path)).size() > 0;
    if (!journal && !startsLikeSQLite(path)) {
        reason = QStringLiteral("it is not an SQLite database");
        result.kind = DbError::Kind::NotDatabase;
        return result;
    }
    if (!QFileInfo(path).isWritable()) {
        reason = QStringLiteral("it is read-only");
        result.kind = DbError::Kind::ReadOnly;
        return result;
    }

    const auto failed = [&](const QSqlError &error, const QString &what) {
        if (isBusy(error))
            result.inUse = true;
        else
            reason = what.arg(reasonOf(error));
    };
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(fileDriver, connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        if (!db.open()) {
            failed(db.lastError(), QStringLiteral("%1"));
        } else {
            QSqlQuery check(db);
            // The first read: here SQLite rolls a hot journal back.
            if (!check.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
                failed(check.lastError(), QStringLiteral("it is not a usable SQLite database (%1)"));
            } else if (QFileInfo(path).size() == 0) {
                result.emptied = true;
            } else if (journal && !startsLikeSQLite(path)) {
                reason = QStringLiteral("it is not an SQLite database");
                result.kind = DbError::Kind::NotDatabase;
            } else if (!check.exec(QStringLiteral("PRAGMA quick_check"))) {
                failed(check.lastError(), QStringLiteral("it is damaged (%1)"));
            } else if (!check.next() || check.value(0).toString() != QLatin1String("ok")) {
                reason = QStringLiteral("it is damaged (%1)").arg(check.value(0).toString());
            }
            check.finish();
            for (const TableSchema &table : schema_tables()) {
                if (!reason.isEmpty() || result.inUse || result.emptied)
                    break;
                QSqlQuery columns(db);
                if (!columns.exec(QStringLiteral("PRAGMA table_info(%1)").arg(ident(table.name)))) {
                    failed(columns.lastError(), QStringLiteral("%1"));
                    break;
                }
                QSet<QString> names;
                while (columns.next())
                    names.insert(columns.value(1).toString().toLower());
                if (names.isEmpty()) {
                    reason = QStringLiteral("it has no table '%1'").arg(QLatin1String(table.name));
                    break;
                }
                for (const FieldSchema &field : table.fields) {
                    if (!names.contains(QString::fromLatin1(field.name).toLower())) {
                        reason = QStringLiteral("its table '%1' has no field '%2'")
                                     .arg(QLatin1String(table.name), QLatin1String(field.name));
                        break;
                    }
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return result;
}

// The tables, the starter plan (its list entry, its program and its configuration, all
// defaults) and the schema version, into a database that has none of them. The caller holds
// the transaction.
void createTables(detail::DbLink &link)
{
    const DbEngine engine = link.target.engine;
    for (const TableSchema &table : schema_tables())
        write(link, create_table_sql(table, engine), {},
              QStringLiteral("Cannot create the table '%1'").arg(QLatin1String(table.name)));
    for (const QLatin1String plan_table : {table::gruppo, table::programmi, table::configurazione}) {
        write(link,
              QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(ident(plan_table), ident(field::nome)),
              {QString::fromLatin1(starterPlanName)}, QStringLiteral("Cannot write the starter plan"));
    }
    write(link,
          QStringLiteral("CREATE TABLE %1 (%2 %3 NOT NULL)")
              .arg(ident(versionTable), ident(versionField), column_type(FieldType::Integer, engine)),
          {}, QStringLiteral("Cannot create the table '%1'").arg(QString(versionTable)));
    write(link,
          QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(ident(versionTable), ident(versionField)),
          {qlonglong(schemaVersion)}, QStringLiteral("Cannot write the schema version"));
}

// Brings the tables of the program's first version (no row versions, no schema version) to
// this one. The caller holds the transaction: all of it or none.
void migrateTables(detail::DbLink &link, const QSet<QString> &tablesWithRowVersion)
{
    const DbEngine engine = link.target.engine;
    for (const TableSchema &table : schema_tables()) {
        if (tablesWithRowVersion.contains(QLatin1String(table.name)))
            continue;
        write(link,
              QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3 NOT NULL DEFAULT 0")
                  .arg(ident(table.name), QString(rowVersionColumn), column_type(FieldType::Integer, engine)),
              {}, QStringLiteral("Cannot add row versions to the table '%1'").arg(QLatin1String(table.name)));
    }
    write(link,
          QStringLiteral("CREATE TABLE %1 (%2 %3 NOT NULL)")
              .arg(ident(versionTable), ident(versionField), column_type(FieldType::Integer, engine)),
          {}, QStringLiteral("Cannot create the table '%1'").arg(QString(versionTable)));
    write(link,
          QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(ident(versionTable), ident(versionField)),
          {qlonglong(schemaVersion)}, QStringLiteral("Cannot write the schema version"));
}

// The schema version in a database that has the version table; -1 when it holds none.
qint64 storedVersion(detail::DbLink &link)
{
    QSqlQuery query =
        run(link, QStringLiteral("SELECT %1 FROM %2").arg(ident(versionField), ident(versionTable)), {},
            QStringLiteral("Cannot read the schema version"));
    return query.next() ? query.value(0).toLongLong() : -1;
}

QString otherVersionReason(qint64 version)
{
    if (version < 0)
        return QStringLiteral("its table %1 holds no version").arg(QString(versionTable));
    return QStringLiteral("its tables are of schema version %1, and this program reads version %2")
        .arg(version)
        .arg(schemaVersion);
}

// Gives an existing file this program's schema version, or refuses it. The file's tables and
// fields were checked already (checkExisting). Returns the reason for refusing, empty when the
// file is now of this version; sets *otherVersion when the file is of another one and *busy
// when another program held it.
QString adoptFileSchema(detail::DbLink &link, bool *otherVersion, bool *busy)
{
    try {
        QSqlQuery tables = run(link, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"),
                               {}, QStringLiteral("Cannot list the tables"));
        QSet<QString> names;
        while (tables.next())
            names.insert(tables.value(0).toString().toLower());
        tables.finish();
        QSet<QString> withRowVersion;
        for (const TableSchema &table : schema_tables()) {
            QSqlQuery columns = run(
                link, QStringLiteral("PRAGMA table_info(%1)").arg(ident(table.name)), {},
                QStringLiteral("Cannot read the fields of the table '%1'").arg(QLatin1String(table.name)));
            while (columns.next()) {
                if (columns.value(1).toString().compare(rowVersionColumn, Qt::CaseInsensitive) == 0)
                    withRowVersion.insert(QLatin1String(table.name));
            }
        }
        if (names.contains(QString(versionTable))) {
            const qint64 version = storedVersion(link);
            if (version != schemaVersion) {
                *otherVersion = true;
                return otherVersionReason(version);
            }
            for (const TableSchema &table : schema_tables()) {
                if (!withRowVersion.contains(QLatin1String(table.name)))
                    return QStringLiteral("its table '%1' has no field '%2'")
                        .arg(QLatin1String(table.name), QString(rowVersionColumn));
            }
            return QString();
        }
        // A file of the program's first version: brought to this one in place, all or nothing.
        QSqlDatabase db = link.use();
        if (!db.transaction()) {
            *busy = isBusy(db.lastError());
            return QStringLiteral("it cannot be brought to this program's version (%1)")
                .arg(reasonOf(db.lastError()));
        }
        try {
            migrateTables(link, withRowVersion);
        } catch (const DbError &e) {
            *busy = e.message().contains(QLatin1String("database is locked"));
            db.rollback();
            return QStringLiteral("it cannot be brought to this program's version (%1)").arg(e.message());
        }
        if (!db.commit()) {
            *busy = isBusy(db.lastError());
            db.rollback();
            return QStringLiteral("it cannot be brought to this program's version (%1)")
                .arg(reasonOf(db.lastError()));
        }
        return QString();
    } catch (const DbError &e) {
        *busy = e.message().contains(QLatin1String("database is locked"));
        return e.message();
    }
}

// Looks at the server's tables in the connection's schema and creates, brings up to date or
// refuses them, in one transaction that holds the schema lock. A refusal changes nothing.
void adoptServerSchema(detail::DbLink &link)
{
    const QString shown = link.target.shown();
    const auto refuse = [&](const QString &reason, DbError::Kind kind) {
        const QString text =
            kind == DbError::Kind::OtherVersion
                ? QStringLiteral("The database %1 belongs to another version of this program: %2. It was not "
                                 "opened and has not been changed.")
                : QStringLiteral(
                      "The database %1 is not a plan database of this program: %2. It was not opened "
                      "and has not been changed.");
        return DbError(text.arg(shown, reason), kind, reason);
    };
    run(link, QStringLiteral("BEGIN"), {}, QStringLiteral("Cannot begin a transaction"));
    try {
        run(link, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(schemaLockKey), {},
            QStringLiteral("Cannot look at the tables"));
        QSqlQuery tables = run(link,
                               QStringLiteral("SELECT table_name FROM information_schema.tables "
                                              "WHERE table_schema = current_schema() ORDER BY table_name"),
                               {}, QStringLiteral("Cannot look at the tables"));
        QStringList present;
        while (tables.next())
            present << tables.value(0).toString();
        QSqlQuery columnQuery =
            run(link,
                QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                               "WHERE table_schema = current_schema()"),
                {}, QStringLiteral("Cannot look at the tables"));
        QSet<QString> columns; // "table.column", as spelt on the server
        while (columnQuery.next())
            columns.insert(columnQuery.value(0).toString() + QLatin1Char('.') +
                           columnQuery.value(1).toString());

        const bool versioned = present.contains(QString(versionTable));
        QStringList ours;
        for (const TableSchema &table : schema_tables()) {
            if (present.contains(QLatin1String(table.name)))
                ours << QLatin1String(table.name);
        }
        if (ours.isEmpty() && !versioned) {
            if (!present.isEmpty()) {
                QStringList named = present.mid(0, 5);
                if (present.size() > 5)
                    named << QStringLiteral("...");
                throw refuse(QStringLiteral("it holds other tables (%1) and none of this program's")
                                 .arg(named.join(QLatin1String(", "))),
                             DbError::Kind::NotOurs);
            }
            if (!link.options.createTables) {
                const QString reason = QStringLiteral("it holds no tables yet");
                throw DbError(QStringLiteral("The database %1 holds no plans: %2, and none were made.")
                                  .arg(shown, reason),
                              DbError::Kind::Empty, reason);
            }
            createTables(link);
        } else {
            if (versioned) {
                const qint64 version = storedVersion(link);
                if (version != schemaVersion)
                    throw refuse(otherVersionReason(version), DbError::Kind::OtherVersion);
            }
            QSet<QString> withRowVersion;
            for (const TableSchema &table : schema_tables()) {
                const QString name = QLatin1String(table.name);
                if (!ours.contains(name))
                    throw refuse(QStringLiteral("it has no table '%1'").arg(name), DbError::Kind::NotOurs);
                if (!columns.contains(name + QLatin1Char('.') + QString(keyColumn)))
                    throw refuse(
                        QStringLiteral("its table '%1' has no key '%2'").arg(name, QString(keyColumn)),
                        DbError::Kind::NotOurs);
                for (const FieldSchema &field : table.fields) {
                    if (!columns.contains(name + QLatin1Char('.') + QLatin1String(field.name)))
                        throw refuse(QStringLiteral("its table '%1' has no field '%2'")
                                         .arg(name, QLatin1String(field.name)),
                                     DbError::Kind::NotOurs);
                }
                if (columns.contains(name + QLatin1Char('.') + QString(rowVersionColumn)))
                    withRowVersion.insert(name);
                else if (versioned)
                    throw refuse(QStringLiteral("its table '%1' has no field '%2'")
                                     .arg(name, QString(rowVersionColumn)),
                                 DbError::Kind::NotOurs);
            }
            if (!versioned)
                migrateTables(link, withRowVersion);
        }
        run(link, QStringLiteral("COMMIT"), {}, QStringLiteral("Cannot write the new tables"));
    } catch (...) {
        if (link.db.isOpen()) {
            QSqlQuery rollback(link.db);
            rollback.exec(QStringLiteral("ROLLBACK"));
        }
        throw;
    }
    link.failedAt = 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------

detail::DbLink &RecordSet::State::linkRef() const
{
    const std::shared_ptr<detail::DbLink> l = link.lock();
    if (!l || l->closed)
        throw DbError(QStringLiteral("The database is closed."));
    return *l;
}

const StoredRecord &RecordSet::State::record(qint64 row, const FieldSchema *field) const
{
    detail::DbLink &l = linkRef();
    if (cached.key == row && cachedGeneration == l.generation)
        return cached;
    const QString what = field ? QStringLiteral("Cannot read the field '%1' of the table '%2'")
                                     .arg(QLatin1String(field->name), tableName())
                               : QStringLiteral("Cannot read the record of the table '%1'").arg(tableName());
    QSqlQuery query = run(l,
                          QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                              .arg(recordColumns(*table), ident(table->name), l.key()),
                          {row}, what);
    if (!query.next())
        throw DbError(what + QStringLiteral(": the record has been deleted."), DbError::Kind::Gone);
    cached = storedRecord(*table, query, false);
    cached.key = row;
    cachedGeneration = l.generation;
    return cached;
}

void RecordSet::State::reload()
{
    const qint64 current = hasCurrent() ? rows[size_t(pos)] : -1;
    const QString what = QStringLiteral("Cannot read the table '%1' again").arg(tableName());
    detail::DbLink &l = linkRef();
    if (filterField) {
        rows = matchingRows(l, *table, *filterField, filterValue, what);
    } else {
        QSqlQuery query = run(
            l, QStringLiteral("SELECT %2 FROM %1 ORDER BY %2").arg(ident(table->name), l.key()), {}, what);
        rows = rowids(query);
    }
    noMatch = false;
    const auto it = std::find(rows.begin(), rows.end(), current);
    placeAt(it == rows.end() ? 0 : it - rows.begin());
}

RecordSet::RecordSet() = default;

RecordSet::RecordSet(std::shared_ptr<State> state) : d(std::move(state)) {}

RecordSet::State &RecordSet::state() const
{
    if (!d)
        throw DbError(QStringLiteral("The record set is not open."));
    return *d;
}

bool RecordSet::isOpen() const
{
    return d != nullptr;
}

QString RecordSet::table() const
{
    return state().tableName();
}

void RecordSet::moveFirst()
{
    state().placeAt(0);
}

void RecordSet::moveLast()
{
    State &s = state();
    s.placeAt(s.size() - 1);
}

void RecordSet::moveNext()
{
    State &s = state();
    s.placeAt(s.gap ? s.pos : s.pos + 1);
}

void RecordSet::movePrevious()
{
    State &s = state();
    s.placeAt(s.pos - 1);
}

void RecordSet::move(int n)
{
    State &s = state();
    if (s.gap && n == 0)
        return;
    const qsizetype from = (s.gap && n > 0) ? s.pos - 1 : s.pos;
    s.placeAt(from + n);
}

bool RecordSet::bof() const
{
    const State &s = state();
    return s.rows.empty() || s.pos < 0;
}

bool RecordSet::eof() const
{
    const State &s = state();
    return s.rows.empty() || (!s.gap && s.pos >= s.size());
}

int RecordSet::recordCount() const
{
    return int(state().size());
}

bool RecordSet::findFirst(const QString &fieldName, const QVariant &value)
{
    State &s = state();
    const FieldSchema &f = checkedField(*s.table, fieldName);
    const QVariant stored = checkedValue(*s.table, f, value);
    const std::vector<qint64> found = matchingRows(
        s.linkRef(), *s.table, f, stored, QStringLiteral("Cannot search the table '%1'").arg(s.tableName()));
    const QSet<qint64> matches(found.begin(), found.end());
    const auto it =
        std::find_if(s.rows.begin(), s.rows.end(), [&](qint64 row) { return matches.contains(row); });
    s.noMatch = it == s.rows.end();
    if (!s.noMatch)
        s.placeAt(it - s.rows.begin());
    return !s.noMatch;
}

bool RecordSet::noMatch() const
{
    return state().noMatch;
}

Bookmark RecordSet::bookmark() const
{
    return Bookmark{state().currentRow()};
}

void RecordSet::setBookmark(const Bookmark &mark)
{
    State &s = state();
    const auto it = std::find(s.rows.begin(), s.rows.end(), mark.rowid);
    if (!mark.isValid() || it == s.rows.end()) {
        throw DbError(
            QStringLiteral("The bookmarked record is no longer in the table '%1'.").arg(s.tableName()),
            DbError::Kind::Gone);
    }
    s.placeAt(it - s.rows.begin());
}

qint64 RecordSet::version() const
{
    const State &s = state();
    const qint64 row = s.pending == State::Pending::Edit ? s.editRow : s.currentRow();
    return s.record(row, nullptr).version;
}

void RecordSet::addNew()
{
    State &s = state();
    s.dropPending();
    s.pending = State::Pending::Add;
}

void RecordSet::edit()
{
    State &s = state();
    const qint64 row = s.currentRow();
    s.dropPending();
    s.pending = State::Pending::Edit;
    s.editRow = row;
}

void RecordSet::edit(qint64 seen)
{
    edit();
    state().seen = seen;
}

void RecordSet::cancelUpdate()
{
    state().dropPending();
}

void RecordSet::setField(const QString &name, const QVariant &value)
{
    State &s = state();
    const FieldSchema &f = checkedField(*s.table, name);
    if (s.pending == State::Pending::None) {
        throw DbError(
            QStringLiteral("The field '%1' of the table '%2' was set without adding or editing a record.")
                .arg(QLatin1String(f.name), s.tableName()));
    }
    const QVariant stored = checkedValue(*s.table, f, value);
    for (auto &[field, v] : s.changes) {
        if (field == &f) {
            v = stored;
            return;
        }
    }
    s.changes.emplace_back(&f, stored);
}

void RecordSet::update()
{
    State &s = state();
    QVariantList values;
    QStringList names;
    for (const auto &[field, v] : s.changes) {
        names << ident(field->name);
        values << v;
    }
    const QString table = ident(s.table->name);
    detail::DbLink &l = s.linkRef();

    switch (s.pending) {
    case State::Pending::None:
        throw DbError(QStringLiteral("Nothing to save in the table '%1': no record was added or edited.")
                          .arg(s.tableName()));
    case State::Pending::Add: {
        const QString columns =
            names.isEmpty()
                ? QStringLiteral("DEFAULT VALUES")
                : QStringLiteral("(%1) VALUES (%2)")
                      .arg(names.join(QLatin1String(", ")),
                           QStringList(names.size(), QStringLiteral("?")).join(QLatin1String(", ")));
        const QString what = QStringLiteral("Cannot add a record to the table '%1'").arg(s.tableName());
        qint64 row = -1;
        if (l.server()) {
            QSqlQuery query =
                write(l, QStringLiteral("INSERT INTO %1 %2 RETURNING id").arg(table, columns), values, what);
            if (query.next())
                row = query.value(0).toLongLong();
        } else {
            const QSqlQuery query =
                write(l, QStringLiteral("INSERT INTO %1 %2").arg(table, columns), values, what);
            row = query.lastInsertId().toLongLong();
        }
        const bool wasAfterLast = !s.gap && s.pos >= s.size();
        s.rows.push_back(row);
        if (wasAfterLast)
            s.pos = s.size();
        break;
    }
    case State::Pending::Edit: {
        if (names.isEmpty())
            break;
        // The row version is raised in the statement that writes, and checked in it when the
        // caller says which one it saw: no other station's save can slip in between.
        const QString sets =
            names.join(QLatin1String(" = ?, ")) + QStringLiteral(" = ?, %1 = %1 + 1").arg(rowVersionColumn);
        QString where = QStringLiteral("%1 = ?").arg(l.key());
        values << s.editRow;
        if (s.seen) {
            where += QStringLiteral(" AND %1 = ?").arg(rowVersionColumn);
            values << *s.seen;
        }
        const QString what = QStringLiteral("Cannot save the record of the table '%1'").arg(s.tableName());
        const QSqlQuery query =
            write(l, QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets, where), values, what);
        if (query.numRowsAffected() != 1) {
            QSqlQuery still =
                run(l, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(rowVersionColumn, table, l.key()),
                    {s.editRow}, what);
            if (!still.next())
                throw DbError(what + QStringLiteral(": it has been deleted."), DbError::Kind::Gone);
            throw DbError(what + QStringLiteral(": another station has changed it since it was read."),
                          DbError::Kind::Changed);
        }
        break;
    }
    }
    s.dropPending();
}

void RecordSet::hold(std::optional<qint64> seen)
{
    State &s = state();
    const qint64 row = s.currentRow();
    detail::DbLink &l = s.linkRef();
    const QString table = ident(s.table->name);
    const QString what = QStringLiteral("Cannot hold the record of the table '%1'").arg(s.tableName());
    // The server locks the row (shared: two stations may hold it at once, neither may delete it
    // meanwhile); the file's transaction holds the whole file from its beginning.
    QSqlQuery query =
        run(l,
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?%4")
                .arg(rowVersionColumn, table, l.key(), l.server() ? QStringLiteral(" FOR SHARE") : QString()),
            {row}, what);
    if (!query.next())
        throw DbError(what + QStringLiteral(": it has been deleted."), DbError::Kind::Gone);
    if (seen && query.value(0).toLongLong() != *seen)
        throw DbError(what + QStringLiteral(": another station has changed it since it was read."),
                      DbError::Kind::Changed);
}

void RecordSet::deleteCurrent()
{
    State &s = state();
    const qint64 row = s.currentRow();
    detail::DbLink &l = s.linkRef();
    const QSqlQuery query =
        write(l, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(ident(s.table->name), l.key()), {row},
              QStringLiteral("Cannot delete the record of the table '%1'").arg(s.tableName()));
    if (query.numRowsAffected() != 1) {
        throw DbError(
            QStringLiteral("Cannot delete the record of the table '%1': it has been deleted already.")
                .arg(s.tableName()),
            DbError::Kind::Gone);
    }
    s.dropPending();
    s.rows.erase(s.rows.begin() + s.pos);
    s.gap = !s.rows.empty();
    if (!s.gap)
        s.pos = 0;
}

QVariant RecordSet::field(const QString &name) const
{
    const State &s = state();
    const FieldSchema &f = checkedField(*s.table, name);
    if (s.pending != State::Pending::None) {
        if (const QVariant *v = s.changed(&f))
            return from_storage(f, *v);
        if (s.pending == State::Pending::Add)
            return default_value(f);
    }
    const qint64 row = s.pending == State::Pending::Edit ? s.editRow : s.currentRow();
    const StoredRecord &r = s.record(row, &f);
    return r.values.at(qsizetype(&f - s.table->fields.data()));
}

// ---------------------------------------------------------------------------------------------

namespace {

QString newConnectionName()
{
    return QStringLiteral("zt7db-%1").arg(++connectionCounter);
}

std::shared_ptr<detail::DbLink> connectServer(const DatabaseTarget &target, const OpenOptions &options,
                                              std::shared_ptr<detail::DbLink> link)
{
    const QString shown = target.shown();
    if (!QSqlDatabase::isDriverAvailable(serverDriver)) {
        const QString reason =
            QStringLiteral("the PostgreSQL driver of Qt SQL (libqt6sql6-psql) is not installed");
        throw DbError(QStringLiteral("The database server %1 cannot be used: %2.").arg(shown, reason),
                      DbError::Kind::Unreachable, reason);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(serverDriver, link->connection);
    db.setHostName(target.socketFolder.isEmpty() ? target.host : target.socketFolder);
    if (target.port > 0)
        db.setPort(target.port);
    db.setDatabaseName(target.database);
    db.setUserName(target.user);
    // No password: libpq reads ~/.pgpass and $PGPASSWORD itself. Over a network a server that
    // vanishes is noticed by the keepalives and the user time-out, not after the system's hours.
    QStringList connectOptions{QStringLiteral("connect_timeout=%1").arg(std::max(1, options.connectTimeoutS)),
                               QStringLiteral("application_name=zt7remote")};
    if (target.socketFolder.isEmpty() && !target.host.isEmpty() &&
        !target.host.startsWith(QLatin1Char('/'))) {
        connectOptions << QStringLiteral("keepalives=1") << QStringLiteral("keepalives_idle=5")
                       << QStringLiteral("keepalives_interval=2") << QStringLiteral("keepalives_count=3")
                       << QStringLiteral("tcp_user_timeout=%1").arg(options.statementTimeoutMs + 5000);
    }
    db.setConnectOptions(connectOptions.join(QLatin1Char(';')));
    link->db = db;
    const auto drop = [&] {
        link->db.close();
        link->db = QSqlDatabase();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(link->connection);
    };
    if (!link->db.open()) {
        const QString reason = reasonOf(link->db.lastError());
        drop();
        throw DbError(QStringLiteral("The database server %1 cannot be reached: %2.").arg(shown, reason),
                      DbError::Kind::Unreachable, reason);
    }
    try {
        link->startSession();
        adoptServerSchema(*link);
    } catch (const DbError &e) {
        drop();
        if (e.kind() == DbError::Kind::Failed)
            throw DbError(QStringLiteral("The database %1 cannot be used: %2").arg(shown, e.message()),
                          DbError::Kind::Failed, e.message());
        throw;
    }
    return link;
}

} // namespace

std::unique_ptr<Database> Database::open(const QString &filePath, int busyTimeoutMs)
{
    OpenOptions options;
    options.busyTimeoutMs = busyTimeoutMs;
    return open(DatabaseTarget::file(filePath), options);
}

std::unique_ptr<Database> Database::open(const DatabaseTarget &target, const OpenOptions &options)
{
    auto link = std::make_shared<detail::DbLink>();
    link->target = target;
    link->options = options;
    link->connection = newConnectionName();
    if (target.engine == DbEngine::Server)
        return std::make_unique<Database>(Key(), connectServer(target, options, std::move(link)));

    const QString filePath = target.filePath;
    const int busyTimeoutMs = options.busyTimeoutMs;
    const QString shown = QDir::toNativeSeparators(filePath);
    const auto refuse = [&](const QString &reason, DbError::Kind kind = DbError::Kind::Unusable) {
        return DbError(QStringLiteral("The database file %1 cannot be used: %2.").arg(shown, reason), kind,
                       reason);
    };
    const auto inUse = [&] {
        const qint64 pid = lockHolder(filePath);
        const QString holder = pid > 0 ? QStringLiteral(" (process %1)").arg(pid) : QString();
        return DbError(
            QStringLiteral("The database file %1 is in use by another program%2: it was not opened "
                           "and has not been changed.")
                .arg(shown, holder),
            DbError::Kind::InUse, pid);
    };
    // What a creation cut short leaves: an empty file, perhaps with the journal of the creating
    // transaction. Both go, and the database is made again.
    const auto discardUnfinished = [&] {
        QFile::remove(journalOf(filePath));
        if (!QFile::remove(filePath))
            throw refuse(QStringLiteral("it is empty and cannot be removed to be created again"));
    };
    if (!QSqlDatabase::isDriverAvailable(fileDriver))
        throw refuse(QStringLiteral("the SQLite driver of Qt SQL is not installed"));

    const QString connection = link->connection;
    bool existed = QFileInfo::exists(filePath) || QFileInfo(filePath).isSymLink();
    if (existed) {
        const QFileInfo info(filePath);
        if (!info.isFile())
            throw refuse(QStringLiteral("it is not a file"));
        if (info.size() == 0) {
            discardUnfinished();
            existed = false;
        }
    } else {
        QFile::remove(journalOf(filePath)); // a journal without its file belongs to nothing
    }
    if (existed) {
        const CheckResult check =
            checkExisting(filePath, connection + QStringLiteral("-check"), busyTimeoutMs);
        if (check.inUse)
            throw inUse();
        if (check.emptied) {
            discardUnfinished();
            existed = false;
        } else if (!check.reason.isEmpty()) {
            throw refuse(check.reason, check.kind);
        }
    }

    QString reason;
    bool busy = false;
    bool otherVersion = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(fileDriver, connection);
        db.setDatabaseName(filePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        link->db = db;
        if (!db.open()) {
            busy = isBusy(db.lastError());
            reason = reasonOf(db.lastError());
        } else if (!existed) {
            // The tables and the starter plan, all or nothing.
            if (!db.transaction()) {
                reason = reasonOf(db.lastError());
            } else {
                try {
                    createTables(*link);
                    if (!db.commit())
                        reason = reasonOf(db.lastError());
                } catch (const DbError &e) {
                    db.rollback();
                    reason = e.message();
                }
            }
            busy = reason.contains(QLatin1String("database is locked"));
        } else {
            reason = adoptFileSchema(*link, &otherVersion, &busy);
        }
        if (!reason.isEmpty()) {
            db.close();
            link->db = QSqlDatabase();
        }
    }
    if (!reason.isEmpty()) {
        QSqlDatabase::removeDatabase(connection);
        if (busy)
            throw inUse();
        if (!existed) {
            // Leave no half-made database behind for the next start to trip over.
            QFile::remove(filePath);
            QFile::remove(journalOf(filePath));
            throw DbError(QStringLiteral("The database file %1 cannot be created: %2.").arg(shown, reason));
        }
        if (otherVersion) {
            throw DbError(
                QStringLiteral("The database file %1 belongs to another version of this program: %2. It "
                               "was not opened and has not been changed.")
                    .arg(shown, reason),
                DbError::Kind::OtherVersion);
        }
        throw refuse(reason);
    }
    link->failedAt = 0;
    ++link->generation;
    return std::make_unique<Database>(Key(), std::move(link));
}

Database::Database(Key, std::shared_ptr<detail::DbLink> link) : link_(std::move(link)) {}

Database::~Database()
{
    const QString connection = link_->connection;
    link_->closed = true;
    link_->db.close();
    link_->db = QSqlDatabase();
    link_.reset();
    QSqlDatabase::removeDatabase(connection);
}

const DatabaseTarget &Database::target() const
{
    return link_->target;
}

DbEngine Database::engine() const
{
    return link_->target.engine;
}

QString Database::filePath() const
{
    return link_->target.engine == DbEngine::File ? link_->target.filePath : QString();
}

int Database::busyTimeoutMs() const
{
    if (link_->server())
        return link_->options.statementTimeoutMs;
    QSqlQuery query = run(*link_, QStringLiteral("PRAGMA busy_timeout"), {},
                          QStringLiteral("Cannot read the busy time-out"));
    return query.next() ? query.value(0).toInt() : -1;
}

RecordSet Database::openTable(const QString &tableName)
{
    const TableSchema &t = checkedTable(tableName);
    auto state = std::make_shared<RecordSet::State>();
    state->link = link_;
    state->table = &t;
    QSqlQuery query =
        run(*link_, QStringLiteral("SELECT %2 FROM %1 ORDER BY %2").arg(ident(t.name), link_->key()), {},
            QStringLiteral("Cannot open the table '%1'").arg(QLatin1String(t.name)));
    state->rows = rowids(query);
    link_->enrol(state);
    return RecordSet(std::move(state));
}

RecordSet Database::openFiltered(const QString &tableName, const QString &fieldName, const QVariant &value)
{
    const TableSchema &t = checkedTable(tableName);
    const FieldSchema &f = checkedField(t, fieldName);
    const QVariant stored = checkedValue(t, f, value);
    auto state = std::make_shared<RecordSet::State>();
    state->link = link_;
    state->table = &t;
    state->filterField = &f;
    state->filterValue = stored;
    state->rows = matchingRows(*link_, t, f, stored,
                               QStringLiteral("Cannot open the table '%1'").arg(QLatin1String(t.name)));
    link_->enrol(state);
    return RecordSet(std::move(state));
}

std::vector<StoredRecord> Database::readRecords(const QString &tableName, const QString &fieldName,
                                                const QVariant &value)
{
    const TableSchema &t = checkedTable(tableName);
    const FieldSchema *f = fieldName.isEmpty() ? nullptr : &checkedField(t, fieldName);
    const QVariant stored = f ? checkedValue(t, *f, value) : QVariant();
    detail::DbLink &l = *link_;
    QString sql = QStringLiteral("SELECT %1, %2 FROM %3").arg(l.key(), recordColumns(t), ident(t.name));
    QVariantList values;
    if (f && f->type != FieldType::Text) {
        sql += QStringLiteral(" WHERE %1 %2 ?").arg(ident(f->name), l.same());
        values << stored;
    }
    sql += QStringLiteral(" ORDER BY %1").arg(l.key());
    QSqlQuery query =
        run(l, sql, values, QStringLiteral("Cannot read the table '%1'").arg(QLatin1String(t.name)));
    const qsizetype column = f ? qsizetype(f - t.fields.data()) : -1;
    std::vector<StoredRecord> out;
    while (query.next()) {
        StoredRecord r = storedRecord(t, query, true);
        if (f && f->type == FieldType::Text && !sameText(query.value(int(column) + 1), stored))
            continue;
        out.push_back(std::move(r));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

// The outermost scope is the transaction (BEGIN ... COMMIT), the inner ones savepoints named
// after their depth. On the file the transaction takes the file's write lock as it begins
// (IMMEDIATE), waiting for another program's write as long as the busy time-out: a compound
// operation that began never meets a lock half way, where SQLite would refuse it at once.
Transaction::Transaction(Database &db) : link_(db.link_)
{
    detail::DbLink &l = *link_;
    if (l.closed)
        throw DbError(QStringLiteral("The database is closed."));
    if (l.snapshot)
        throw DbError(QStringLiteral("A transaction cannot begin inside a read snapshot."));
    level_ = int(l.scopes.size()) + 1;
    const QString sql = level_ > 1   ? QStringLiteral("SAVEPOINT zt7_scope_%1").arg(level_)
                        : l.server() ? QStringLiteral("BEGIN")
                                     : QStringLiteral("BEGIN IMMEDIATE");
    run(l, sql, {}, QStringLiteral("Cannot begin a transaction"));
    if (level_ == 1)
        l.failedAt = 0;
    l.beginScope();
}

void Transaction::commit()
{
    detail::DbLink &l = *link_;
    if (done_ || int(l.scopes.size()) != level_)
        throw DbError(QStringLiteral("This transaction is not the innermost open one."));
    if (l.closed)
        throw DbError(QStringLiteral("The database is closed."));
    if (l.failedAt != 0)
        throw DbError(QStringLiteral("Cannot write the changes to the database: a step of them failed."));
    const QString sql =
        level_ == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE zt7_scope_%1").arg(level_);
    run(l, sql, {}, QStringLiteral("Cannot write the changes to the database"));
    l.scopes.pop_back();
    done_ = true;
}

Transaction::~Transaction()
{
    detail::DbLink &l = *link_;
    if (done_ || int(l.scopes.size()) != level_)
        return;
    if (!l.closed && l.db.isOpen()) {
        QSqlQuery query(l.db);
        // The outermost scope ends the whole transaction, also when SQLite has already rolled it
        // back after a failed write; an inner one goes back to its savepoint and leaves it.
        if (level_ == 1) {
            query.exec(QStringLiteral("ROLLBACK"));
        } else {
            query.exec(QStringLiteral("ROLLBACK TO zt7_scope_%1").arg(level_));
            query.exec(QStringLiteral("RELEASE zt7_scope_%1").arg(level_));
        }
    }
    if (l.failedAt >= level_)
        l.failedAt = 0;
    l.restoreScope();
}

// ---------------------------------------------------------------------------------------------

ReadSnapshot::ReadSnapshot(Database &db) : link_(db.link_)
{
    detail::DbLink &l = *link_;
    if (!l.scopes.empty() || l.snapshot)
        return; // a transaction or an outer snapshot reads one picture already
    run(l,
        l.server() ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                   : QStringLiteral("BEGIN"),
        {}, QStringLiteral("Cannot begin a read"));
    l.snapshot = true;
    began_ = true;
}

ReadSnapshot::~ReadSnapshot()
{
    if (!began_)
        return;
    detail::DbLink &l = *link_;
    l.snapshot = false;
    if (!l.closed && l.db.isOpen()) {
        QSqlQuery query(l.db);
        query.exec(QStringLiteral("ROLLBACK")); // it wrote nothing
    }
}

} // namespace zt7
