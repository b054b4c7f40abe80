#pragma once
// The command line of zt7ctl: one program, subcommands, options before or after them. Each
// command is a row of the command table (its words, its arguments, the options it takes, its
// help); a new command is a new row and a handler, and the parser and --help follow from the
// table (tst_ctl keeps the bash completion, packaging/zt7ctl.bash-completion, in step with it).

#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

namespace zt7::ctl {

// What a script can test. Each outcome has its own code.
enum Exit : int {
    Success = 0,
    AlarmTripped = 1, // an enabled alarm tripped (measure)
    UsageError = 2,   // an unknown option or command, a missing or bad value
    LinkLost = 3,     // the port cannot be opened, no instrument answers, or it fell silent
    DeviceLocked = 4, // another program holds the meter
    DatabaseError = 5,
    BadInput = 6,    // a file or text given is refused (not JSON, breaks a rule, name exists)
    OutputError = 7, // the output could not be written whole (a full disk)
    NotFound = 8,    // no such plan or program
    NotPossible = 9, // the instrument cannot do it (no satellite locator) or refused it, or the
                     // window would not (a program left out of the measurements)
    NotConfirmed = 10,
};

struct OptionSpec
{
    const char *name;  // "--mode"
    const char *value; // the value's name ("MODE"), nullptr for a flag
    const char *help;
};

struct CommandSpec
{
    const char *words;     // "plan transfer"
    const char *arguments; // "NAME" for the usage line, "" for none
    int minArguments;
    int maxArguments;
    bool needsPort;                    // the command talks to the instrument
    std::vector<const char *> options; // beyond the global ones
    const char *summary;
    const char *help; // more lines for the command's --help; may be ""
};

const std::vector<OptionSpec> &option_table();
const std::vector<CommandSpec> &command_table();
const OptionSpec *find_option(const QString &name);

struct Invocation
{
    const CommandSpec *command = nullptr; // nullptr: none given
    QStringList arguments;
    QMap<QString, QString> options; // name -> value ("" for a flag)
    bool help = false;
    bool version = false;

    bool has(const char *name) const { return options.contains(QLatin1String(name)); }
    QString value(const char *name) const { return options.value(QLatin1String(name)); }
};

struct Parsed
{
    bool ok = false;
    Invocation invocation;
    QString error; // when !ok, in English: what is wrong
};

// arguments: the command line without the program's name. --help and --version are taken
// wherever they stand; a command's --help asks only that command's help.
Parsed parse_command_line(const QStringList &arguments);

// The program's --help; a command's --help.
QString program_help();
QString command_help(const CommandSpec &command);
QString version_text();

} // namespace zt7::ctl
