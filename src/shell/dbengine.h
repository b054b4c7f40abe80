#pragma once

// The database engine: one SQLite file reached through Qt SQL, and record sets with a current
// record over its tables. Table and field names are checked against the program's own schema
// (db_schema.h) before they go into a query; every value travels as a bound parameter. Every
// save is written at once, unless a Transaction scope is open (see there).

#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>

namespace zt7 {

// Every engine operation that fails throws this; the message says what failed and why, in
// words an operator can read.
class DbError : public std::runtime_error
{
public:
    enum class Kind {
        Failed,   // an operation failed
        Unusable, // the file is not a usable database of this program
        InUse,    // another program holds the file and did not let go within the busy time-out
    };
    explicit DbError(const QString &message, Kind kind = Kind::Failed, qint64 holderPid = 0);
    QString message() const;
    Kind kind() const { return kind_; }
    // The process that holds the file, when the system tells it (InUse only); 0 otherwise.
    qint64 holderPid() const { return holderPid_; }

private:
    Kind kind_;
    qint64 holderPid_;
};

// How long an operation waits for another program that holds the database file before it fails.
inline constexpr int defaultBusyTimeoutMs = 5000;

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
// The set's members are fixed when it is opened, plus the records it adds itself; their
// fields are read fresh from the database, so two sets on one table see each other's saved
// changes. A member deleted through another set reads as an error.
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

    // addNew() or edit(), then setField() for the fields to write, then update(). A new record
    // goes at the end of the set and takes the table's defaults for the fields not given; the
    // current record stays where it was. A move or cancelUpdate() drops a pending change.
    void addNew();
    void edit();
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

// The program's database: one connection for the program's life.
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
    static std::unique_ptr<Database> open(const QString &filePath, int busyTimeoutMs = defaultBusyTimeoutMs);

private:
    struct Key
    {
        explicit Key() = default;
    };

public:
    // Only open() can make the key.
    Database(Key, const QString &filePath, std::shared_ptr<detail::DbLink> link);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QString filePath() const;
    // How long the connection waits for another program's lock, as SQLite has it.
    int busyTimeoutMs() const;

    // All records of the table in the order they were added, positioned on the first.
    RecordSet openTable(const QString &table);
    // The records whose field equals the value (text ignoring letter case), in the order they
    // were added, positioned on the first.
    RecordSet openFiltered(const QString &table, const QString &field, const QVariant &value);

private:
    friend class Transaction;
    QString path_;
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

    void commit(); // throws DbError when the saves cannot be written; the scope then rolls back

private:
    std::shared_ptr<detail::DbLink> link_;
    int level_ = 0;
    bool done_ = false;
};

} // namespace zt7
