/*
 * Turns the arguments of zt7ctl into an Invocation and writes the help from the same tables.
 * parse_command_line looks options up through find_option and matches plain words against
 * command_table until one command is named; only after the last argument does it check the
 * options, the argument count and the port against that command. The help functions lay the same
 * rows out in two columns. Both tables are built once and then stay unchanged, so pointers into
 * them remain valid. Option values are stored as text and not judged here.
 */
#include "ctl/ctl_options.h"

#include <algorithm>
#include <string_view>

namespace zt7::ctl {

namespace {

// The options every command takes.
const std::vector<const char *> globalOptions{"--port",  "--database", "--app-data-folder",
                                              "--quiet", "--trace",    "--help"};

// Fills the left column to width, or adds one blank when the text already reaches it, so the
// columns never run together. With width 22, "--freq MHZ" (10 characters) gets 12 blanks, while
// "--alarm NAME[=MIN:MAX]" is 22 long, becomes 23 and pushes its help one column to the right.
QString pad(const QString &text, int width)
{
    return text.size() >= width ? text + QLatin1Char(' ') : text.leftJustified(width);
}

// The text after a left column of `indent` characters, its words wrapped before column 79.
QString wrapped(const QString &text, int indent)
{
    QString out;
    int column = indent;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the blank before the word. At column 70 a word of 7 characters still fits (70 +
        // 1 + 7 = 78); one of 8 goes to the next line. The first word of a line skips this test,
        // so an overlong word overruns instead of leaving an empty line before it.
        if (column > indent && column + 1 + word.size() > 78) {
            out += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            column = indent;
        } else if (column > indent) {
            out += QLatin1Char(' ');
            ++column;
        }
        out += word;
        column += int(word.size());
    }
    return out + QLatin1Char('\n');
}

// Two blanks and a left column of 22 give the 24 at which wrapped continues the help, so these
// three numbers change together.
QString optionLine(const OptionSpec &o)
{
    QString left = QLatin1String(o.name);
    if (o.value)
        left += QLatin1Char(' ') + QLatin1String(o.value);
    // The short form -h has no row of its own; the parser compares for it directly, so only this
    // line shows it.
    if (QLatin1String(o.name) == QLatin1String("--help"))
        left = QStringLiteral("-h, --help");
    return QStringLiteral("  ") + pad(left, 22) + wrapped(QLatin1String(o.help), 24);
}

// Serves the help and the missing-argument message. program_help cuts the leading "zt7ctl " off
// again by its length, 7, so that prefix can't change alone.
QString usageLine(const CommandSpec &c)
{
    QString line = QStringLiteral("zt7ctl ") + QLatin1String(c.words);
    if (*c.arguments)
        line += QLatin1Char(' ') + QLatin1String(c.arguments);
    return line;
}

// The global options pass for every command, even where command_help leaves them out: "plan list"
// accepts --port. Without a command only the global ones pass.
bool takes(const CommandSpec *c, const QString &option)
{
    for (const char *g : globalOptions)
        if (option == QLatin1String(g))
            return true;
    if (!c)
        return false;
    for (const char *o : c->options)
        if (option == QLatin1String(o))
            return true;
    return false;
}

} // namespace

const std::vector<OptionSpec> &option_table()
{
    // A nullptr in the second field makes the option a flag, and the parser goes by that alone
    // when it decides whether to consume the next argument. The texts are read as Latin-1, one
    // character for each byte, so they have to stay plain ASCII.
    static const std::vector<OptionSpec> table{
        {"--port", "DEVICE",
         "the meter: a device (/dev/ttyUSB0), tcp://HOST:PORT, or a port number 1-10 "
         "as the port window resolves it ($ZT7_COMn, the adapter assigned to n)"},
        {"--database", "PATH|URI",
         "the plan database: a file, or a database on a PostgreSQL server as "
         "postgresql://[USER@]HOST[:PORT]/DBNAME[?host=/SOCKET/FOLDER], its password from ~/.pgpass "
         "or PGPASSWORD (default: as zt7remote started here, the server kept as database= in its "
         "settings, else QEVZT7_03.db in the current folder)"},
        {"--app-data-folder", nullptr,
         "use the database of zt7remote's own data folder (~/.local/share/zt7remote), as the "
         "desktop menu entry starts it"},
        {"--quiet", nullptr, "no word on success and no progress; results and errors still show"},
        {"--trace", nullptr, "print the line trace of every exchange on the standard error stream"},
        {"--help", nullptr, "show the help of the program, or of the command, and end"},
        {"--version", nullptr, "show the version and end"},
        {"--json", nullptr, "print the result as JSON"},
        {"--mode", "MODE",
         "0 append, 1 disable the active logger entries and append, 2 delete all and replace"},
        {"--unit", "UNIT",
         "the level unit, dBuV, dBmV or dBm: the Unit menu's UNIT (plan transfer sends dBuV "
         "without it)"},
        {"--yes", nullptr,
         "go on without asking (without it the program asks on a terminal and "
         "refuses elsewhere)"},
        {"--replace", nullptr, "replace a plan (db copy: or a satellite) of the same name"},
        {"--last", nullptr, "only the last logged entry"},
        {"--freq", "MHZ",
         "Enter in the Real Time window's frequency box: FREQ, brought into the band of the "
         "oscillator in use"},
        {"--chbw", "BW", "Enter in the bandwidth box: CHBW, 05-36 MHz"},
        {"--symbol-rate", "RATE", "Enter in the symbol-rate box: SYMBRATEQPSK, 1500-45000"},
        {"--lo", "MHZ",
         "the oscillator option chosen with MHZ (3070-12000) in its box: LOCOSC 1 A, then FREQ? "
         "(without it the oscillator is left as it is)"},
        {"--lnb", "SUPPLY", "the LNB list: OFF, 13V or 18V (LNB, LNVOLT)"},
        {"--tone", "STATE", "the 22 kHz list: ON or OFF (TONE22K)"},
        {"--diseqc", "ENTRY", "an entry of the DiSEqC command list, by its index 0-73 or its text (DISEQC)"},
        {"--digital", nullptr,
         "the QPSK key: the digital path, with the tone off and the symbol rate read back "
         "(measure takes the digital path also without it, and then sends nothing for it)"},
        {"--analog", nullptr, "the analog key: the analog path (nothing is sent for it)"},
        {"--plan", "NAME",
         "tune, measure: the plan whose program --program loads; db copy: copy only this plan "
         "(repeat it for more), without it every plan"},
        {"--program", "N",
         "load program N of the plan as the Real Time window loads one: its frequency, "
         "oscillator, path, symbol rate and alarm limits (neither the LNB supply, nor the tone, "
         "nor the oscillator is sent; the frequency goes with the next pass)"},
        {"--measure", "LIST",
         "the quantities read, by the window's captions: CarrierLev,CNAnalog,NoiseLev (analog); "
         "DCPLev,CNDigital,NoiseLev,CHBER,PVBER,CFO,MER,RU (digital)"},
        {"--alarm", "NAME[=MIN:MAX]",
         "enable the alarm of a quantity (CarrierLev, CNAnalog, DCPLev, CNDigital, CHBER, MER); "
         "repeat it or join them with commas. Without limits it takes the program's with --plan, "
         "else those the window's limit boxes start with: levels 20:130, C/N 0:99, CHBER "
         "1E-8:3E-2, MER 0:99"},
        {"--count", "N", "the number of passes (default 1; 0: until interrupted)"},
        {"--every", "SECONDS", "the time from the start of one pass to the start of the next"},
        {"--output", "FILE", "where the passes go (default -, the standard output)"},
        {"--format", "FORMAT",
         "csv, jsonl or log (the Real Time window's log); default from the file's extension, csv "
         "for -"},
        {"--from", "FILE_OR_URL",
         "the database the plans are copied from: a file or a postgresql:// address"},
        {"--to", "FILE_OR_URL",
         "the database they are copied into: a file (made when missing) or a postgresql:// address"},
    };
    return table;
}

// Compares the whole name, dashes included, and takes no abbreviations; nullptr when no row
// matches. The parser tests for that, but the help functions dereference the result at once, so
// each name they list needs a row in option_table.
const OptionSpec *find_option(const QString &name)
{
    for (const OptionSpec &o : option_table())
        if (name == QLatin1String(o.name))
            return &o;
    return nullptr;
}

// No command's words may be the beginning of another's: the parser stops at the first whole match,
// so a command "plan" would turn the "list" of "plan list" into an argument.
const std::vector<CommandSpec> &command_table()
{
    // The two counts have to agree with the arguments text, since the parser checks by the numbers
    // and shows the text: "NAME FILE" goes with 2 and 2, "[TEXT]" with 0 and 1. A command without
    // arguments holds "", not nullptr, because usageLine reads the first character. The summary
    // has no full stop; command_help adds it.
    static const std::vector<CommandSpec> table{
        {"probe",
         "",
         0,
         0,
         true,
         {"--json"},
         "probe the meter; print its firmware answer and level",
         "Sends \"ATTEN?\" and \"VER?\", as choosing the port in the desktop program does.\n"},
        {"plan list", "", 0, 0, false, {"--json"}, "list the plans of the database", ""},
        {"plan show",
         "NAME",
         1,
         1,
         false,
         {"--json"},
         "show a plan's oscillators and programs",
         "With --json the plan is printed as a plan file.\n"},
        {"plan transfer",
         "NAME",
         1,
         1,
         true,
         {"--mode", "--unit", "--yes"},
         "write a plan into the meter, as the Plan Setup window's transfer keys do",
         "The commands are those the window sends while it shows the plan's first program,\n"
         "with the plan's own oscillators; nothing is stored first, since nothing is being\n"
         "edited. A transfer that loses the link stops and says which program it reached.\n"},
        {"plan export",
         "NAME FILE",
         2,
         2,
         false,
         {},
         "write a plan to a plan file (- for the standard output)",
         "The file is JSON; its schema is docs/plan-file.schema.json.\n"},
        {"plan import",
         "FILE",
         1,
         1,
         false,
         {"--replace"},
         "read a plan file into the database (- for the standard input)",
         "The file is checked whole first (types, ranges, program numbers and logger positions\n"
         "used once) and refused at its first problem, named by line and field. The records are\n"
         "written as the file holds them.\n"},
        {"logger download",
         "FILE",
         1,
         1,
         true,
         {"--last"},
         "download the data logger's listing into FILE (- for the standard output)",
         "The listing byte for byte as the Download window saves it (.dwl). While it comes, the\n"
         "bytes received so far and the rate show on a terminal.\n"},
        {"logger delete-last", "", 0, 0, true, {}, "delete the last entry of the data logger", ""},
        {"logger delete-all", "", 0, 0, true, {"--yes"}, "delete every entry of the data logger", ""},
        {"satellites list",
         "",
         0,
         0,
         true,
         {"--json"},
         "list the satellite locator's 20 slots",
         "Refused on a model or firmware without the satellite locator.\n"},
        {"satellites backup",
         "FILE",
         1,
         1,
         true,
         {},
         "write every slot's block to FILE (JSON)",
         "Each slot with its name and its block as the PC list of the satellite window keeps\n"
         "them.\n"},
        {"satellites restore",
         "FILE",
         1,
         1,
         true,
         {"--yes"},
         "write the slots of a backup into the meter",
         "Each slot as the satellite window's \"Save in ZT7\" writes it (an empty slot as its\n"
         "\"Delete from ZT7\"), each followed by the read-back of the table. A slot that holds\n"
         "the same satellite already is left alone (a block takes some ten seconds on the line).\n"},
        {"clock",
         "",
         0,
         0,
         true,
         {"--json"},
         "print the meter's time and date",
         "Our own choice of commands, as the Configuration window's time key: \"TIME?\" and\n"
         "\"DATE?\".\n"},
        {"tune",
         "",
         0,
         0,
         true,
         {"--digital", "--analog", "--unit", "--lo", "--freq", "--lnb", "--tone", "--diseqc", "--symbol-rate",
          "--chbw", "--plan", "--program"},
         "set the meter up as the Real Time window's tuning controls do",
         "Each option sends what its control sends in the window, in this order whatever the\n"
         "order given: the program of --plan loaded, the mode key (--digital, --analog), the\n"
         "Unit menu, the oscillator option, the frequency, the LNB, 22 kHz and DiSEqC lists, the\n"
         "symbol rate and the bandwidth. --digital switches the tone off, as the window's QPSK\n"
         "key does, so --tone ON goes after it. With --plan only --unit may be given beside it:\n"
         "the window's tuning panel is closed in plan mode.\n"},
        {"measure",
         "",
         0,
         0,
         true,
         {"--digital", "--analog", "--unit", "--lo", "--freq", "--lnb", "--tone", "--diseqc", "--symbol-rate",
          "--chbw", "--plan", "--program", "--measure", "--alarm", "--count", "--every", "--output",
          "--format"},
         "run the Real Time window's measurement pass, once or timed",
         "Sends the set-up options as tune does, then tunes and reads as the window's pass does.\n"
         "CSV and the log keep the measurement page's columns; JSON Lines carries every value read\n"
         "with its time, the level unit and the STATUS. Ctrl-C ends a timed run after the current\n"
         "pass. Exit status 1 when an enabled alarm tripped.\n"},
        {"logo",
         "[TEXT]",
         0,
         1,
         true,
         {"--json"},
         "print the meter's logo, or set it to TEXT and read it back",
         "TEXT as the Configuration window sends it: its first line, blanks trimmed, at most 80\n"
         "characters, without \"ERROR\".\n"},
        {"db copy",
         "",
         0,
         0,
         false,
         {"--from", "--to", "--plan", "--replace", "--json"},
         "copy plans and the satellites from one database to another",
         "Each plan with its programs and its configuration, and every satellite record, written into\n"
         "the target in one transaction: all or nothing. A plan of the same name in the target (letter\n"
         "case ignored), or a satellite of the same name with other data, refuses the whole copy\n"
         "unless --replace. A new database holds the starter plan DEFAULT: copying every plan into\n"
         "it needs --replace, or --plan for each plan to copy. The source is only read.\n"},
    };
    return table;
}

// Goes through the arguments once and stops at the first it can't place. Checks that need the
// command wait until the end, because options may come before it. On failure ok stays false, error
// says why, and invocation may be partly filled. For "--quiet plan show A --json" the command is
// "plan show", the arguments are [A], and both options are stored with an empty value.
Parsed parse_command_line(const QStringList &arguments)
{
    Parsed parsed;
    Invocation &inv = parsed.invocation;
    QStringList words;
    bool optionsEnded = false;
    QStringList loose; // arguments, in order, once the command is known
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // From a bare -- on, whatever starts with a dash is a plain argument, so a file named -x
        // can be given. A second -- is then an argument itself.
        if (!optionsEnded && a == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // Only noted here, so that words after it can still name the command whose help is wanted.
        // Standing before the general option branch, it also keeps --help out of options.
        if (!optionsEnded && (a == QLatin1String("-h") || a == QLatin1String("--help"))) {
            inv.help = true;
            continue;
        }
        if (!optionsEnded && a == QLatin1String("--version")) {
            inv.version = true;
            continue;
        }
        if (!optionsEnded && a.startsWith(QLatin1String("--"))) {
            const qsizetype eq = a.indexOf(QLatin1Char('='));
            const QString name = eq < 0 ? a : a.left(eq);
            const OptionSpec *spec = find_option(name);
            if (!spec) {
                parsed.error = QStringLiteral("unknown option: %1").arg(name);
                return parsed;
            }
            QString value;
            if (spec->value) {
                if (eq >= 0) {
                    value = a.mid(eq + 1);
                } else if (i + 1 < arguments.size()) {
                    // The next argument is the value whatever it looks like, so -5 or - can be
                    // given, and "--output --json" takes "--json" as the file. Advancing i keeps
                    // the loop from reading it a second time.
                    value = arguments[++i];
                } else {
                    parsed.error = QStringLiteral("the option %1 needs a value (%2)")
                                       .arg(name, QLatin1String(spec->value));
                    return parsed;
                }
            } else if (eq >= 0) {
                parsed.error = QStringLiteral("the option %1 takes no value").arg(name);
                return parsed;
            }
            // --alarm may be given once for each quantity, --plan once for each plan (the names
            // joined by a line end, which no plan name holds).
            if (name == QLatin1String("--alarm") && inv.options.contains(name))
                value = inv.options.value(name) + QLatin1Char(',') + value;
            if (name == QLatin1String("--plan") && inv.options.contains(name))
                value = inv.options.value(name) + QLatin1Char('\n') + value;
            // insert replaces an earlier value, so for the other options the last one given
            // counts: "--count 3 --count 5" keeps 5. Repeated alarms are already joined by now,
            // "--alarm MER --alarm CHBER" to "MER,CHBER"; duplicates among them are not removed.
            inv.options.insert(name, value);
            continue;
        }
        // A lone - is let through as a plain argument, because file commands such as "plan export"
        // use it for a standard stream.
        if (!optionsEnded && a.startsWith(QLatin1Char('-')) && a != QLatin1String("-")) {
            parsed.error = QStringLiteral("unknown option: %1").arg(a);
            return parsed;
        }
        if (!inv.command) {
            words << a;
            // The longest command the words so far begin, once they name one whole.
            const QString joined = words.join(QLatin1Char(' '));
            bool prefix = false;
            // For "plan show A", "plan" matches no row whole but begins several, so prefix is set
            // and the loop goes on; "plan show" then matches, and A goes to loose. The blank added
            // before startsWith makes the comparison end at a whole word, so "pla" is refused at
            // once.
            for (const CommandSpec &c : command_table()) {
                if (joined == QLatin1String(c.words))
                    inv.command = &c;
                else if (QLatin1String(c.words).startsWith(joined + QLatin1Char(' ')))
                    prefix = true;
            }
            if (!inv.command && !prefix) {
                parsed.error = QStringLiteral("unknown command: %1").arg(joined);
                return parsed;
            }
            continue;
        }
        loose << a;
    }
    // Help and version skip the checks below, so a missing port or argument, or an option of
    // another command, doesn't stand in their way. An option that is unknown or lacks its value
    // has already failed in the loop.
    if (inv.help || inv.version) {
        // A command's help: even with its arguments missing.
        parsed.ok = words.isEmpty() || inv.command;
        // "plan --help" ends here: there are words, yet "plan" alone names no command.
        if (!parsed.ok)
            parsed.error = QStringLiteral("unknown command: %1").arg(words.join(QLatin1Char(' ')));
        // arguments is still empty on this path, even when some were given, so a caller has to
        // look at help and version before running the command.
        return parsed;
    }
    if (!inv.command) {
        // Words left without a command are always the beginning of one, such as "plan" alone;
        // others were refused in the loop.
        parsed.error = words.isEmpty()
                           ? QStringLiteral("no command given")
                           : QStringLiteral("incomplete command: %1").arg(words.join(QLatin1Char(' ')));
        return parsed;
    }
    // QMap goes through its keys in sorted order, so among several options the command doesn't
    // take, the message names the first in that order: "probe --yes --count 1" names --count.
    for (auto it = inv.options.cbegin(); it != inv.options.cend(); ++it) {
        if (!takes(inv.command, it.key())) {
            parsed.error = QStringLiteral("the command \"%1\" takes no option %2")
                               .arg(QLatin1String(inv.command->words), it.key());
            return parsed;
        }
    }
    if (loose.size() < inv.command->minArguments) {
        parsed.error = QStringLiteral("missing argument: %1").arg(usageLine(*inv.command));
        return parsed;
    }
    // The message shows only the surplus: "plan show A B C" allows one argument and reports "B C".
    if (loose.size() > inv.command->maxArguments) {
        parsed.error =
            QStringLiteral("too many arguments: %1").arg(loose.mid(inv.command->maxArguments).join(u' '));
        return parsed;
    }
    // Tests only that --port was given, not what it holds.
    if (inv.command->needsPort && !inv.has("--port")) {
        parsed.error =
            QStringLiteral("the command \"%1\" needs --port DEVICE").arg(QLatin1String(inv.command->words));
        return parsed;
    }
    // Filled only when the checks have passed, together with ok, so a handler can rely on at least
    // minArguments entries.
    inv.arguments = loose;
    parsed.ok = true;
    return parsed;
}

QString program_help()
{
    QString out = QStringLiteral("usage: zt7ctl [OPTIONS] COMMAND [ARGUMENTS]\n"
                                 "       zt7ctl COMMAND --help | --help | --version\n"
                                 "The ZT7 signal-level meter without a window: tuning and measuring, plans,\n"
                                 "the data logger, the satellite locator, the clock and the logo, from a\n"
                                 "script.\n"
                                 "\n"
                                 "Commands:\n");
    // mid(7) removes the "zt7ctl " of usageLine. The indent 28 is the two blanks plus the left
    // column of 26.
    for (const CommandSpec &c : command_table())
        out += QStringLiteral("  ") + pad(usageLine(c).mid(7), 26) + wrapped(QLatin1String(c.summary), 28);
    out += QStringLiteral("\nOptions of every command:\n");
    for (const char *g : globalOptions)
        out += optionLine(*find_option(QLatin1String(g)));
    // Added separately because globalOptions lacks it: the parser acts on --version itself and
    // never checks it against a command.
    out += optionLine(*find_option(QStringLiteral("--version")));
    out += QStringLiteral("\nOptions of some commands (see COMMAND --help):\n");
    // Kept by hand, in the order shown. An option that has a row in option_table but no entry here
    // is missing from the program's help, though the help of its command still lists it. Each
    // entry needs a row, since the result of find_option is dereferenced.
    for (const char *o :
         {"--json",   "--mode",   "--unit",    "--yes",     "--replace", "--last",   "--digital",
          "--analog", "--lo",     "--freq",    "--lnb",     "--tone",    "--diseqc", "--symbol-rate",
          "--chbw",   "--plan",   "--program", "--measure", "--alarm",   "--count",  "--every",
          "--output", "--format", "--from",    "--to"})
        out += optionLine(*find_option(QLatin1String(o)));
    // The codes are written out a second time here and have to follow enum Exit in ctl_options.h.
    // The sentence on Italian likewise depends on language_of_environment.
    out += QStringLiteral("\nExit status:\n"
                          "  0 done; 1 an enabled alarm tripped (measure); 2 usage error; 3 the port\n"
                          "  cannot be opened, no instrument answers, or the link was lost; 4 another\n"
                          "  program holds the meter; 5 database error; 6 a file or text given is refused;\n"
                          "  7 the output could not be written whole; 8 no such plan or program; 9 the\n"
                          "  instrument cannot do it (no satellite locator, a block refused, a program\n"
                          "  left out of the measurements); 10 not confirmed.\n"
                          "\n"
                          "Messages are in Italian when LANG (or LC_ALL, LC_MESSAGES) starts with it_.\n"
                          "Progress goes to the standard error stream when it is a terminal.\n"
                          "More in the manual page: man zt7ctl\n");
    return out;
}

QString command_help(const CommandSpec &c)
{
    QString out = QStringLiteral("usage: ") + usageLine(c) + QStringLiteral(" [OPTIONS]\n") +
                  QLatin1String(c.summary) + QStringLiteral(".\n");
    // Line ends in the table's text become blanks and the whole is wrapped afresh from column 0,
    // so where the table breaks its lines has no effect, and the text can't hold separate
    // paragraphs.
    if (*c.help)
        out += QLatin1Char('\n') +
               wrapped(QString::fromLatin1(c.help).replace(QLatin1Char('\n'), QLatin1Char(' ')), 0);
    out += QStringLiteral("\nOptions:\n");
    for (const char *o : c.options)
        out += optionLine(*find_option(QLatin1String(o)));
    for (const char *g : globalOptions) {
        // Left out of the help only; the parser still accepts the option.
        if (!c.needsPort && QLatin1String(g) == QLatin1String("--port"))
            continue;
        // A copy names both its databases itself.
        const bool ownDatabases =
            std::find(c.options.begin(), c.options.end(), std::string_view("--from")) != c.options.end();
        // The search above uses a string_view so that std::find compares characters; with a plain
        // "--from" it would compare the addresses of two literals, which may differ for equal
        // text.
        if (ownDatabases && (QLatin1String(g) == QLatin1String("--database") ||
                             QLatin1String(g) == QLatin1String("--app-data-folder")))
            continue;
        out += optionLine(*find_option(QLatin1String(g)));
    }
    return out;
}

// ZT7_VERSION has to be a macro that expands to a string literal, because the pieces are joined at
// compile time.
QString version_text()
{
    return QStringLiteral("zt7ctl " ZT7_VERSION "\n");
}

} // namespace zt7::ctl
