#pragma once

// The database engine: the local SQLite file, or a database on a PostgreSQL server, reached
// through Qt SQL, and record sets with a current record over its tables. Both engines hold the
// same tables and behave alike; the server's are what several stations share. Table and field
// names are checked against the program's own schema (db_schema.h) before they go into a
// query; every value travels as a bound parameter. Every save is written at once, unless a
// Transaction scope is open (see there).
//
// Several stations may work on one database (several programs on one file, or on one
// server): every record carries a row version that each save raises, so that a store of a
// record changed by another station since it was shown can be refused (RecordSet::edit(seen)).

#include "db/db_target.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zt7 {

// Every engine operation that fails throws this; the message says what failed and why, in
// words an operator can read.
class DbError : public std::runtime_error
{
public:
    enum class Kind {
        Failed,       // an operation failed
        Unusable,     // the file is not a usable database of this program
        NotDatabase,  // unusable: the file is not an SQLite database at all
        ReadOnly,     // unusable: the file cannot be written
        InUse,        // another program holds the file and did not let go within the busy time-out
        Unreachable,  // the server cannot be reached, or the connection to it was lost
        NotOurs,      // the server's database is not a plan database of this program
        OtherVersion, // the database holds the tables of another version of this program
        Changed,      // the record was changed by another station since it was read
        Gone,         // the record is no longer in its table
        Exists,       // a plan or satellite the operation would write is there already
        Empty,        // a server's database without tables, opened not to make them
    };
    explicit DbError(const QString &message, Kind kind = Kind::Failed, qint64 holderPid = 0);
    DbError(const QString &message, Kind kind, const QString &reason);
    QString message() const;
    Kind kind() const { return kind_; }
    // What the message gives as the cause, on its own ("it holds other tables (customers) and
    // none of this program's", the server's or the system's words), for a message of the
    // program's own around it; empty when the message says all.
    QString reason() const { return reason_; }
    // The process that holds the file, when the system tells it (InUse only); 0 otherwise.
    qint64 holderPid() const { return holderPid_; }

private:
    Kind kind_;
    qint64 holderPid_;
    QString reason_;
};

// How long an operation waits for another program that holds the database file before it fails.
inline constexpr int defaultBusyTimeoutMs = 5000;
// How long connecting to a server may take, and how long one statement may run on it (waiting
// for another station's lock included), before the operation fails: a slow or vanished server
// holds a window no longer than this.
inline constexpr int defaultConnectTimeoutS = 5;
inline constexpr int defaultStatementTimeoutMs = 10000;

struct OpenOptions
{
    int busyTimeoutMs = defaultBusyTimeoutMs;           // the file
    int connectTimeoutS = defaultConnectTimeoutS;       // the server
    int statementTimeoutMs = defaultStatementTimeoutMs; // the server
    // A server's database with no tables gets the program's tables and the starter plan; false
    // (a database only read, as the source of a copy) refuses it (Empty) and makes nothing.
    bool createTables = true;
};

// A place in a record set, to go back to after finds. A default one points nowhere.
struct Bookmark
{
    qint64 rowid = -1;
    bool isValid() const { return rowid >= 0; }
    friend bool operator==(const Bookmark &, const Bookmark &) = default;
};

namespace detail {
struct DbLink;
}

class Database;

// A set of records of one table with a current record. A RecordSet is a handle: copies share
// one set and one current record, and replacing a handle (opening a new set into it) is seen
// by everyone who holds a reference to that handle. A default-constructed set is closed, and
// every operation on a closed set, or on one whose database has been closed, throws DbError.
//
// The set's members are fixed when it is opened, plus the records it adds itself. A record's
// fields are read from the database, all at once, when they are first read after the set moved
// onto it or after any save on the same database: two sets on one table see each other's saved
// changes, and a move shows what other stations saved meanwhile. A member deleted through
// another set, or by another station, reads as an error.
class RecordSet
{
public:
    RecordSet();

    bool isOpen() const; // the only operation a closed set allows
    QString table() const;

    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void move(int n); // n records on (n < 0: back); stops before the first / after the last

    bool bof() const; // before the first record, or the set is empty
    bool eof() const; // after the last record, or the set is empty
    int recordCount() const;

    // The current record becomes the first one, in set order, whose field equals the value
    // (text ignoring letter case, numbers numerically). Returns whether one was found; when
    // none was, the current record stays where it was.
    bool findFirst(const QString &field, const QVariant &value);
    bool noMatch() const; // the last findFirst found nothing

    Bookmark bookmark() const;
    void setBookmark(const Bookmark &mark);

    // The current record's row version, read with its fields: every save of the record, by any
    // station, raises it.
    qint64 version() const;

    // addNew() or edit(), then setField() for the fields to write, then update(). A new record
    // goes at the end of the set and takes the table's defaults for the fields not given; the
    // current record stays where it was. A move or cancelUpdate() drops a pending change.
    void addNew();
    void edit();
    // edit(), but update() writes only when the record still has the row version `seen` (what
    // version() said when the record was shown): a record that another station saved since then
    // is refused with DbError Changed, one deleted with Gone, and nothing is written.
    void edit(qint64 seen);
    // Inside a transaction: keeps the other stations from deleting the current record (and from
    // changing it) until the transaction ends, without writing it. Throws DbError Gone when the
    // record is no longer there, and Changed when `seen` is given and it has another version.
    void hold(std::optional<qint64> seen = {});
    void update();
    void cancelUpdate();

    // Removes the current record at once. The current position is then the gap it left:
    // moveNext() goes to the record that followed it, movePrevious() to the one before.
    void deleteCurrent();

    // Text, whole numbers (int), numbers (double) and booleans, as the field's type says.
    // While a change is pending, reads return the values set so far (and, for a new record,
    // the defaults of the others).
    QVariant field(const QString &name) const;
    void setField(const QString &name, const QVariant &value);

private:
    friend class Database;
    friend struct detail::DbLink;
    struct State;
    explicit RecordSet(std::shared_ptr<State> state);
    State &state() const;

    std::shared_ptr<State> d;
};

// A record as one read gave it: its fields in the order of the table's schema (as the program
// reads them: QString, int, double, bool; null stays null).
struct StoredRecord
{
    qint64 key = -1;
    qint64 version = 0;
    QVariantList values;
};

// The program's database: one connection for the program's life. A server's connection that
// is lost is made again by the next operation after the one that failed.
class Database
{
public:
    // Opens the database file. A missing file is created with the program's tables and one
    // starter plan; so is an empty one (with or without a journal beside it): that is what a
    // creation cut short leaves. A journal left by a writer that died in the middle of a
    // transaction is rolled back (SQLite does that on the first read of a writable connection),
    // and the file is checked afterwards. A file that is not a usable database of this program
    // (not SQLite, damaged, or missing a table or a field) is refused with a DbError (Unusable)
    // that names the file, and is left as it was. A file that another program holds for longer
    // than busyTimeoutMs is refused with a DbError (InUse) and left as it was too.
    //
    // Every file is given this program's schema version: a file of an earlier version of the
    // program (without one) is brought to it in place, in one transaction, and one of another
    // version is refused with a DbError (OtherVersion) and left as it was.
    static std::unique_ptr<Database> open(const QString &filePath, int busyTimeoutMs = defaultBusyTimeoutMs);

    // Opens the file, or connects to the server. A server's database with no tables gets the
    // program's tables and the starter plan (unless options.createTables is false); one that holds the tables
    // of an earlier version of the program without a schema version is brought to this one, as a file is. A
    // server that cannot be reached (Unreachable), a database that holds tables but not this program's
    // (NotOurs) and one of another schema version (OtherVersion) are refused, each with its own
    // DbError, and nothing on the server is changed. The password, if the server asks for one,
    // comes from ~/.pgpass or $PGPASSWORD, read by the server's client library itself.
    static std::unique_ptr<Database> open(const DatabaseTarget &target, const OpenOptions &options = {});

private:
    struct Key
    {
        explicit Key() = default;
    };

public:
    // Only open() can make the key.
    Database(Key, std::shared_ptr<detail::DbLink> link);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const DatabaseTarget &target() const;
    DbEngine engine() const;
    // The file's path; empty for a server.
    QString filePath() const;
    // How long an operation waits for another program's lock: SQLite's busy time-out of the
    // file, the statement time-out of the server.
    int busyTimeoutMs() const;

    // All records of the table in the order they were added, positioned on the first.
    RecordSet openTable(const QString &table);
    // The records whose field equals the value (text ignoring letter case), in the order they
    // were added, positioned on the first.
    RecordSet openFiltered(const QString &table, const QString &field, const QVariant &value);

    // Every record of the table (field empty), or those whose field equals the value as
    // openFiltered() matches them, in the order they were added, with all their fields, read
    // in one statement: a picture of them at one moment, which no other station's save can
    // split. Two of them inside one ReadSnapshot see the same moment.
    std::vector<StoredRecord> readRecords(const QString &table, const QString &field = QString(),
                                          const QVariant &value = QVariant());

private:
    friend class Transaction;
    friend class ReadSnapshot;
    std::shared_ptr<detail::DbLink> link_;
};

// All the saves made while it is open, or none of them: a compound operation (creating or
// deleting a plan, and the stores, deletes and transfers-with-stores of the Plan Setup window)
// opens one, does its saves and calls commit(). Leaving the scope without commit(), by an
// exception or an early return, rolls back every save made in it, and puts every record set
// back as it stood when the scope began (sets opened inside the scope are read again from the
// file), so that no set holds or misses a record the file does not.
//
// This is on purpose the one exception to "each save is written at once, no transaction spans
// several saves": a technician's laptop that loses power in the middle of creating or deleting
// a plan must not leave a plan without its program or configuration, nor programs of a plan
// that is gone. The file is still written at once when the scope commits.
//
// Scopes nest: an inner scope that rolls back undoes only its own saves; nothing is written to
// the file before the outermost one commits.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Throws DbError when the saves cannot be written, and when a statement of the scope failed
    // (the server would throw away every save of it); the scope then rolls back.
    void commit();

private:
    std::shared_ptr<detail::DbLink> link_;
    int level_ = 0;
    bool done_ = false;
};

// While it is open, every read sees the database as it stood when it began, whatever other
// stations save meanwhile: a few reads that must agree (a plan's programs and its oscillators)
// are made in one. Keep it short: on the file it keeps other programs from writing. Inside a
// Transaction it adds nothing.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(Database &db);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

private:
    std::shared_ptr<detail::DbLink> link_;
    bool began_ = false;
};

} // namespace zt7
