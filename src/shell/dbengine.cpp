#include "shell/dbengine.h"

#include "shell/db_schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <QtGlobal>

#include <algorithm>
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
    std::vector<std::pair<const FieldSchema *, QVariant>> changes;

    qsizetype size() const { return qsizetype(rows.size()); }
    bool hasCurrent() const { return !gap && pos >= 0 && pos < size(); }
    QString tableName() const { return QLatin1String(table->name); }

    QSqlDatabase db() const;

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
        changes.clear();
    }

    void placeAt(qsizetype p)
    {
        dropPending();
        gap = false;
        pos = std::clamp<qsizetype>(p, -1, size());
    }

    const QVariant *changed(const FieldSchema *field) const
    {
        for (const auto &[f, v] : changes) {
            if (f == field)
                return &v;
        }
        return nullptr;
    }

    // Reads the members again from the file, staying on the current record when it is still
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

    QString connection;
    QSqlDatabase db;
    std::vector<std::weak_ptr<State>> sets;
    // One entry per open transaction scope, innermost last: every set that was alive when the
    // scope began, with a copy of its members and position at that moment.
    std::vector<std::vector<std::pair<std::weak_ptr<State>, State>>> scopes;

    void enrol(const std::shared_ptr<State> &set)
    {
        std::erase_if(sets, [](const std::weak_ptr<State> &w) { return w.expired(); });
        sets.push_back(set);
    }

    void beginScope()
    {
        std::vector<std::pair<std::weak_ptr<State>, State>> snapshot;
        for (const std::weak_ptr<State> &w : sets) {
            if (const std::shared_ptr<State> set = w.lock())
                snapshot.emplace_back(set, *set);
        }
        scopes.push_back(std::move(snapshot));
    }

    // After a rollback: the sets that existed when the scope began take back their state; the
    // ones opened inside it read their members again, since those may have been rolled back.
    void restoreScope()
    {
        std::vector<std::pair<std::weak_ptr<State>, State>> snapshot = std::move(scopes.back());
        scopes.pop_back();
        for (const std::weak_ptr<State> &w : sets) {
            const std::shared_ptr<State> set = w.lock();
            if (!set)
                continue;
            const auto it = std::find_if(snapshot.begin(), snapshot.end(),
                                         [&](const auto &entry) { return entry.first.lock() == set; });
            if (it != snapshot.end()) {
                *set = it->second;
            } else {
                try {
                    set->reload();
                } catch (const DbError &) {
                    // Unreadable now: it holds nothing rather than records that are gone.
                    set->rows.clear();
                    set->placeAt(0);
                }
            }
        }
    }
};

} // namespace detail

QSqlDatabase RecordSet::State::db() const
{
    const std::shared_ptr<detail::DbLink> l = link.lock();
    if (!l || !l->db.isOpen())
        throw DbError(QStringLiteral("The database is closed."));
    return l->db;
}

namespace {

const QString driverName = QStringLiteral("QSQLITE");

int connectionCounter = 0;

// SQLite's own words ("no such table: asl", "database disk image is malformed") say more than
// the driver's generic ones ("Unable to execute statement").
QString reasonOf(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown reason") : text;
}

const TableSchema &checkedTable(const QString &name)
{
    const TableSchema *table = findTable(name);
    if (!table)
        throw DbError(QStringLiteral("The database has no table '%1'.").arg(name));
    return *table;
}

const FieldSchema &checkedField(const TableSchema &table, const QString &name)
{
    const FieldSchema *field = findField(table, name);
    if (!field) {
        throw DbError(
            QStringLiteral("The table '%1' has no field '%2'.").arg(QLatin1String(table.name), name));
    }
    return *field;
}

QVariant checkedValue(const TableSchema &table, const FieldSchema &field, const QVariant &value)
{
    bool ok = false;
    QVariant stored = toStorage(field, value, &ok);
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

QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &values, const QString &what)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DbError(QStringLiteral("%1: %2.").arg(what, reasonOf(query.lastError())));
    for (const QVariant &v : values)
        query.addBindValue(v);
    if (!query.exec())
        throw DbError(QStringLiteral("%1: %2.").arg(what, reasonOf(query.lastError())));
    return query;
}

std::vector<qint64> rowids(QSqlQuery &query)
{
    std::vector<qint64> rows;
    while (query.next())
        rows.push_back(query.value(0).toLongLong());
    return rows;
}

// The records of the table whose field equals the stored value, in the order they were added.
// Numbers are compared by SQLite (IS rather than =, so that a null value finds the null fields).
// Text is compared here: SQLite's NOCASE folds only the letters A to Z, and a plan box holding
// città must open the plan CITTÀ as one holding abc opens ABC.
std::vector<qint64> matchingRows(const QSqlDatabase &db, const TableSchema &table, const FieldSchema &field,
                                 const QVariant &stored, const QString &what)
{
    if (field.type != FieldType::Text) {
        QSqlQuery query = run(db,
                              QStringLiteral("SELECT rowid FROM %1 WHERE %2 IS ? ORDER BY rowid")
                                  .arg(ident(table.name), ident(field.name)),
                              {stored}, what);
        return rowids(query);
    }
    QSqlQuery query = run(
        db,
        QStringLiteral("SELECT rowid, %2 FROM %1 ORDER BY rowid").arg(ident(table.name), ident(field.name)),
        {}, what);
    const QString wanted = stored.toString();
    std::vector<qint64> rows;
    while (query.next()) {
        const QVariant value = query.value(1);
        const bool equal =
            stored.isNull() ? value.isNull()
                            : !value.isNull() && value.toString().compare(wanted, Qt::CaseInsensitive) == 0;
        if (equal)
            rows.push_back(query.value(0).toLongLong());
    }
    return rows;
}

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
        return result;
    }
    if (!QFileInfo(path).isWritable()) {
        reason = QStringLiteral("it is read-only");
        return result;
    }

    const auto failed = [&](const QSqlError &error, const QString &what) {
        if (isBusy(error))
            result.inUse = true;
        else
            reason = what.arg(reasonOf(error));
    };
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driverName, connection);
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
            } else if (!check.exec(QStringLiteral("PRAGMA quick_check"))) {
                failed(check.lastError(), QStringLiteral("it is damaged (%1)"));
            } else if (!check.next() || check.value(0).toString() != QLatin1String("ok")) {
                reason = QStringLiteral("it is damaged (%1)").arg(check.value(0).toString());
            }
            check.finish();
            for (const TableSchema &table : schemaTables()) {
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

// Writes the tables and the starter plan into a new file, all or nothing.
QString createNew(const QSqlDatabase &db)
{
    QSqlDatabase conn = db;
    if (!conn.transaction())
        return reasonOf(conn.lastError());
    try {
        for (const TableSchema &table : schemaTables())
            run(conn, createTableSql(table), {},
                QStringLiteral("creating table %1").arg(QLatin1String(table.name)));
        // The starter plan: its list entry, its program and its configuration, all defaults.
        for (const char *table : {"gruppo", "programmi", "configurazione"}) {
            run(conn, QStringLiteral("INSERT INTO %1 (nome) VALUES (?)").arg(ident(table)),
                {QString::fromLatin1(starterPlanName)}, QStringLiteral("writing the starter plan"));
        }
    } catch (const DbError &e) {
        conn.rollback();
        return e.message();
    }
    if (!conn.commit())
        return reasonOf(conn.lastError());
    return QString();
}

} // namespace

// ---------------------------------------------------------------------------------------------

void RecordSet::State::reload()
{
    const qint64 current = hasCurrent() ? rows[size_t(pos)] : -1;
    const QString what = QStringLiteral("Cannot read the table '%1' again").arg(tableName());
    if (filterField) {
        rows = matchingRows(db(), *table, *filterField, filterValue, what);
    } else {
        QSqlQuery query = run(
            db(), QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(ident(table->name)), {}, what);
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
        s.db(), *s.table, f, stored, QStringLiteral("Cannot search the table '%1'").arg(s.tableName()));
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
            QStringLiteral("The bookmarked record is no longer in the table '%1'.").arg(s.tableName()));
    }
    s.placeAt(it - s.rows.begin());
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

    switch (s.pending) {
    case State::Pending::None:
        throw DbError(QStringLiteral("Nothing to save in the table '%1': no record was added or edited.")
                          .arg(s.tableName()));
    case State::Pending::Add: {
        const QString sql =
            names.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, names.join(QLatin1String(", ")),
                           QStringList(names.size(), QStringLiteral("?")).join(QLatin1String(", ")));
        const QSqlQuery query = run(
            s.db(), sql, values, QStringLiteral("Cannot add a record to the table '%1'").arg(s.tableName()));
        const bool wasAfterLast = !s.gap && s.pos >= s.size();
        s.rows.push_back(query.lastInsertId().toLongLong());
        if (wasAfterLast)
            s.pos = s.size();
        break;
    }
    case State::Pending::Edit: {
        if (!names.isEmpty()) {
            values << s.editRow;
            const QSqlQuery query =
                run(s.db(),
                    QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                        .arg(table, names.join(QLatin1String(" = ?, "))),
                    values, QStringLiteral("Cannot save the record of the table '%1'").arg(s.tableName()));
            if (query.numRowsAffected() != 1) {
                throw DbError(QStringLiteral("Cannot save the record of the table '%1': it has been deleted.")
                                  .arg(s.tableName()));
            }
        }
        break;
    }
    }
    s.dropPending();
}

void RecordSet::deleteCurrent()
{
    State &s = state();
    const qint64 row = s.currentRow();
    const QSqlQuery query =
        run(s.db(), QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(ident(s.table->name)), {row},
            QStringLiteral("Cannot delete the record of the table '%1'").arg(s.tableName()));
    if (query.numRowsAffected() != 1) {
        throw DbError(
            QStringLiteral("Cannot delete the record of the table '%1': it has been deleted already.")
                .arg(s.tableName()));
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
            return fromStorage(f, *v);
        if (s.pending == State::Pending::Add)
            return defaultValue(f);
    }
    const qint64 row = s.pending == State::Pending::Edit ? s.editRow : s.currentRow();
    QSqlQuery query = run(
        s.db(), QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(ident(f.name), ident(s.table->name)),
        {row},
        QStringLiteral("Cannot read the field '%1' of the table '%2'")
            .arg(QLatin1String(f.name), s.tableName()));
    if (!query.next()) {
        throw DbError(
            QStringLiteral("Cannot read the field '%1' of the table '%2': the record has been deleted.")
                .arg(QLatin1String(f.name), s.tableName()));
    }
    return fromStorage(f, query.value(0));
}

// ---------------------------------------------------------------------------------------------

std::unique_ptr<Database> Database::open(const QString &filePath, int busyTimeoutMs)
{
    const QString shown = QDir::toNativeSeparators(filePath);
    const auto refuse = [&](const QString &reason) {
        return DbError(QStringLiteral("The database file %1 cannot be used: %2.").arg(shown, reason),
                       DbError::Kind::Unusable);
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
    if (!QSqlDatabase::isDriverAvailable(driverName))
        throw refuse(QStringLiteral("the SQLite driver of Qt SQL is not installed"));

    const QString connection = QStringLiteral("zt7db-%1").arg(++connectionCounter);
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
            throw refuse(check.reason);
        }
    }

    auto link = std::make_shared<detail::DbLink>();
    link->connection = connection;
    QString reason;
    bool busy = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driverName, connection);
        db.setDatabaseName(filePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        if (!db.open()) {
            busy = isBusy(db.lastError());
            reason = reasonOf(db.lastError());
        } else if (!existed) {
            reason = createNew(db);
            busy = reason.contains(QLatin1String("database is locked"));
        }
        if (reason.isEmpty())
            link->db = db;
        else
            db.close();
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
        throw refuse(reason);
    }
    return std::make_unique<Database>(Key(), filePath, std::move(link));
}

Database::Database(Key, const QString &filePath, std::shared_ptr<detail::DbLink> link)
    : path_(filePath), link_(std::move(link))
{
}

Database::~Database()
{
    const QString connection = link_->connection;
    link_->db.close();
    link_->db = QSqlDatabase();
    link_.reset();
    QSqlDatabase::removeDatabase(connection);
}

QString Database::filePath() const
{
    return path_;
}

int Database::busyTimeoutMs() const
{
    QSqlQuery query = run(link_->db, QStringLiteral("PRAGMA busy_timeout"), {},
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
        run(state->db(), QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(ident(t.name)), {},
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
    state->rows = matchingRows(state->db(), t, f, stored,
                               QStringLiteral("Cannot open the table '%1'").arg(QLatin1String(t.name)));
    link_->enrol(state);
    return RecordSet(std::move(state));
}

// ---------------------------------------------------------------------------------------------

// Each scope is an SQLite savepoint named after its depth: the outermost one begins the
// transaction and its release commits it.
Transaction::Transaction(Database &db) : link_(db.link_)
{
    detail::DbLink &l = *link_;
    if (!l.db.isOpen())
        throw DbError(QStringLiteral("The database is closed."));
    level_ = int(l.scopes.size()) + 1;
    run(l.db, QStringLiteral("SAVEPOINT zt7_scope_%1").arg(level_), {},
        QStringLiteral("Cannot begin a transaction"));
    l.beginScope();
}

void Transaction::commit()
{
    detail::DbLink &l = *link_;
    if (done_ || int(l.scopes.size()) != level_)
        throw DbError(QStringLiteral("This transaction is not the innermost open one."));
    if (!l.db.isOpen())
        throw DbError(QStringLiteral("The database is closed."));
    run(l.db, QStringLiteral("RELEASE zt7_scope_%1").arg(level_), {},
        QStringLiteral("Cannot write the changes to the database"));
    l.scopes.pop_back();
    done_ = true;
}

Transaction::~Transaction()
{
    detail::DbLink &l = *link_;
    if (done_ || int(l.scopes.size()) != level_)
        return;
    if (l.db.isOpen()) {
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
    l.restoreScope();
}

} // namespace zt7
