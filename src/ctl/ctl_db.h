#pragma once
// zt7ctl's databases: the one a command works on (--database: a file or a server's address,
// else the one zt7remote uses when started in the same folder), opened with the same words
// for each refusal as the desktop program's start-up; and "db copy" between two of them.

#include "ctl/ctl_options.h"
#include "db/db_target.h"

#include <memory>
#include <optional>

namespace zt7 {
class Database;
}

namespace zt7::ctl {

class Output;

// The database zt7remote would work on: --database, else the server kept as "database" in
// zt7remote's settings, else the file of --app-data-folder or of the current folder; nullopt,
// with exit set after saying why, for an address that names none (a password in it, a bad
// port ...).
std::optional<DatabaseTarget> database_of(const Invocation &invocation, Output &out, int &exit);

// Opens it. create: a missing file, or a server's database with no tables, gets the program's
// tables and the starter plan, as at the desktop program's start-up; otherwise either is
// refused and nothing is made. nullptr, with exit set (DatabaseError) after saying why.
std::unique_ptr<Database> open_database(const DatabaseTarget &target, bool create, Output &out, int &exit);

// "db copy --from FILE_OR_URL --to FILE_OR_URL [--plan NAME]... [--replace] [--json]".
int db_copy(const Invocation &invocation, Output &out);

} // namespace zt7::ctl
