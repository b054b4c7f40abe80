#include "shell/dbengine.h"

#include "shell/db_schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <utility>
#include <vector>

namespace zt7 {

DbError::DbError(const QString &message) : std::runtime_error(message.toStdString()) {}

QString DbError::message() const
{
    return QString::fromStdString(what());
}

namespace detail {

// The one connection of a Database. Record sets hold it weakly, so that a set outliving its
// database fails cleanly instead of touching a removed connection.
struct DbLink
{
    QString connection;
    QSqlDatabase db;
};

} // namespace detail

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

// Why an existing file is not a usable database of this program; empty when it is. Only reads:
// the file is opened read-only, so a refused file is left exactly as it was.
QString checkExisting(const QString &path, const QString &connection)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return QStringLiteral("it is not a file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    // SQLite itself takes an empty file for an empty database and would fill it.
    if (file.size() == 0)
        return QStringLiteral("it is empty");
    static const QByteArray magic("SQLite format 3\0", 16);
    if (file.read(magic.size()) != magic)
        return QStringLiteral("it is not an SQLite database");
    file.close();
    if (!info.isWritable())
        return QStringLiteral("it is read-only");

    QString reason;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driverName, connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            reason = reasonOf(db.lastError());
        } else {
            QSqlQuery check(db);
            if (!check.exec(QStringLiteral("PRAGMA quick_check"))) {
                reason = QStringLiteral("it is damaged (%1)").arg(reasonOf(check.lastError()));
            } else if (!check.next() || check.value(0).toString() != QLatin1String("ok")) {
                reason = QStringLiteral("it is damaged (%1)").arg(check.value(0).toString());
            }
            check.finish();
            for (const TableSchema &table : schemaTables()) {
                if (!reason.isEmpty())
                    break;
                QSqlQuery columns(db);
                if (!columns.exec(QStringLiteral("PRAGMA table_info(%1)").arg(ident(table.name)))) {
                    reason = reasonOf(columns.lastError());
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
    return reason;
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

struct RecordSet::State
{
    enum class Pending { None, Add, Edit };

    std::weak_ptr<detail::DbLink> link;
    const TableSchema *table = nullptr;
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

    QSqlDatabase db() const
    {
        const std::shared_ptr<detail::DbLink> l = link.lock();
        if (!l || !l->db.isOpen())
            throw DbError(QStringLiteral("The database is closed."));
        return l->db;
    }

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
};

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

std::unique_ptr<Database> Database::open(const QString &filePath)
{
    const auto refuse = [&](const QString &reason) {
        return DbError(QStringLiteral("The database file %1 cannot be used: %2.")
                           .arg(QDir::toNativeSeparators(filePath), reason));
    };
    if (!QSqlDatabase::isDriverAvailable(driverName))
        throw refuse(QStringLiteral("the SQLite driver of Qt SQL is not installed"));

    const QString connection = QStringLiteral("zt7db-%1").arg(++connectionCounter);
    const bool existed = QFileInfo::exists(filePath) || QFileInfo(filePath).isSymLink();
    if (existed) {
        const QString reason = checkExisting(filePath, connection + QStringLiteral("-check"));
        if (!reason.isEmpty())
            throw refuse(reason);
    }

    auto link = std::make_shared<detail::DbLink>();
    link->connection = connection;
    QString reason;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driverName, connection);
        db.setDatabaseName(filePath);
        if (!db.open())
            reason = reasonOf(db.lastError());
        else if (!existed)
            reason = createNew(db);
        if (reason.isEmpty())
            link->db = db;
        else
            db.close();
    }
    if (!reason.isEmpty()) {
        QSqlDatabase::removeDatabase(connection);
        if (!existed) {
            // Leave no half-made database behind for the next start to trip over.
            QFile::remove(filePath);
            QFile::remove(filePath + QStringLiteral("-journal"));
            throw DbError(QStringLiteral("The database file %1 cannot be created: %2.")
                              .arg(QDir::toNativeSeparators(filePath), reason));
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
    state->rows = matchingRows(state->db(), t, f, stored,
                               QStringLiteral("Cannot open the table '%1'").arg(QLatin1String(t.name)));
    return RecordSet(std::move(state));
}

} // namespace zt7
