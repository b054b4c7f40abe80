#pragma once

// Where the plan database lives: the local SQLite file, or a database on a PostgreSQL server
// named by libpq's URI form
//
//   postgresql://[USER@]HOST[:PORT]/DBNAME[?host=/SOCKET/FOLDER]
//
// (postgres:// too; without HOST and ?host= libpq takes the server's own Unix socket of this
// machine). A password never belongs in the address: libpq takes it from ~/.pgpass or
// $PGPASSWORD itself, and an address that carries one is refused, so that no password ends up
// in the kept settings, on the status strip or in a trace.

#include <QString>

#include <optional>

namespace zt7 {

enum class DbEngine {
    File,   // the SQLite file
    Server, // a PostgreSQL server
};

struct DatabaseTarget
{
    DbEngine engine = DbEngine::File;
    QString filePath; // File: the database file

    // Server: an empty user or port leaves the choice to libpq ($PGUSER or the login name,
    // $PGPORT or 5432).
    QString user;
    QString host;         // a name or an address
    QString socketFolder; // the folder of a server's Unix socket (?host=/folder)
    int port = 0;
    QString database;

    static DatabaseTarget file(const QString &path);

    // For the status strip and the messages: the file's path, or the server's address in the
    // URI form (which never holds a password).
    QString shown() const;
};

struct TargetParse
{
    std::optional<DatabaseTarget> target;
    QString error; // why the text names no database, when target is empty
};

// True for a text that starts like a server address (postgresql:// or postgres://).
bool is_server_address(const QString &text);

// A server address as above: the parts percent-decoded, a port from 1 to 65535, a database
// name present. Any other query parameter than host and port is refused, and so is a password.
TargetParse parse_server_address(const QString &text);

// A server address, or else the path of a database file (an empty text names nothing).
TargetParse parse_database_location(const QString &text);

} // namespace zt7
