/*
 * Carries out one parsed command line: run_command() matches the command's words, runs the checks
 * that need no instrument, and only then connects a Session and hands it to the command's handler.
 * Plan commands work on the database, logger, satellite, clock and logo commands on the
 * instrument, and plan transfer on both. Handlers share a Context for options and output, and
 * report through an int exit code in which Success is zero, so `if (const int failed = ...)`
 * passes a failure straight up. Helpers that return an optional or a pointer set `exit` instead,
 * after the message has been given.
 */
#include "ctl/ctl_commands.h"

#include "core/messages.h"
#include "core/own_messages.h"
#include "ctl/ctl_db.h"
#include "ctl/ctl_measure.h"
#include "ctl/ctl_session.h"
#include "ctl/ctl_tune.h"
#include "db/dbengine.h"
#include "instrument/commands.h"
#include "instrument/diseqc_commands.h"
#include "instrument/firmware_rules.h"
#include "instrument/line_charset.h"
#include "instrument/replies.h"
#include "jobs/asl_rules.h"
#include "jobs/clock_logo.h"
#include "jobs/logger_job.h"
#include "jobs/satellite_job.h"
#include "link/formats.h"
#include "plans/plan_file.h"
#include "plans/plan_transfer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <unistd.h>

namespace zt7::ctl {

namespace {

// The Plan Setup window's and the logo box's limits, as the command line keeps them too.
constexpr int kLogoMaxChars = 80;
// A satellite backup holds 20 blocks of a few hundred characters.
constexpr qint64 kMaxSatelliteFileBytes = 4 * 1024 * 1024;

// Holds references only, so the Invocation and the Output must outlive it; run_command() builds
// one on its stack for the length of a command.
struct Context
{
    const Invocation &inv;
    Output &out;
    QString msg(const char *key) const { return own_message(key, out.language()); }
    QString row(MessageRow r) const
    {
        // The message table is loaded anew at each call. That is affordable because a row is
        // fetched once per command, for the closing line of a confirmation question.
        Messages m;
        m.load_messages();
        return m.text(out.language(), r);
    }
};

// ---- the database

// create: a missing file is made with the starter plan, as the desktop program makes it (only
// an import writes); otherwise a missing file is an error and nothing is made.
std::unique_ptr<Database> open_database(Context &c, bool create, int &exit)
{
    // When no target comes back, `exit` has been set by database_of() and goes to the caller as it
    // is.
    const std::optional<DatabaseTarget> target = database_of(c.inv, c.out, exit);
    if (!target)
        return nullptr;
    return ctl::open_database(*target, create, c.out, exit);
}

// The one place where a database exception becomes a message and an exit code. The handlers catch
// DbError around their own database calls, so that a failure there ends as DatabaseError instead
// of leaving run_command() as an exception.
int database_failed(Context &c, const DbError &e)
{
    c.out.error(c.msg("ps_db_failed").arg(e.message()));
    return DatabaseError;
}

// ---- files

bool is_stdio(const QString &file)
{
    return file == QLatin1String("-");
}

// Reads a whole input file (- the standard input), at most limit bytes; nullopt after saying why.
std::optional<QByteArray> read_input(Context &c, const QString &file, qint64 limit, int &exit)
{
    QFile f;
    // The standard input is opened from the C stream and has no file name; for a named file the
    // comma expression sets the name first and then yields the result of open().
    const bool opened = is_stdio(file) ? f.open(stdin, QIODevice::ReadOnly)
                                       : (f.setFileName(file), f.open(QIODevice::ReadOnly));
    // Set to failure in advance, so that each early return below carries BadInput; only the last
    // lines turn it into Success.
    exit = BadInput;
    if (!opened) {
        c.out.error(c.msg("ctl_input_failed").arg(file, f.errorString()));
        return std::nullopt;
    }
    // One byte more than allowed is asked for, which tells a file of exactly `limit` bytes from a
    // larger one without reading the rest. With a limit of 4194304, a result of 4194305 bytes
    // means too large, whatever the real size.
    QByteArray bytes = f.read(limit + 1);
    if (f.error() != QFileDevice::NoError) {
        c.out.error(c.msg("ctl_input_failed").arg(file, f.errorString()));
        return std::nullopt;
    }
    if (bytes.size() > limit) {
        c.out.error(c.msg("ctl_input_too_large").arg(file));
        return std::nullopt;
    }
    exit = Success;
    return bytes;
}

// A file written whole or not at all (a plan file, a backup): a file cut short would be no file
// of its kind.
int write_whole(Context &c, const QString &file, const QByteArray &bytes)
{
    // The standard output cannot be replaced by a rename as a file can: what was printed before a
    // failure has already gone out, and only the exit code tells of it.
    if (is_stdio(file)) {
        if (c.out.printBytes(bytes))
            return Success;
        c.out.error(c.msg("ctl_output_failed").arg(file, QStringLiteral("write error")));
        return OutputError;
    }
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        c.out.error(c.msg("ctl_output_failed").arg(file, f.errorString()));
        return OutputError;
    }
    return Success;
}

// A file of lines (a listing): written a block of whole lines at a time, each block on disk
// before the next; when one fails (a full disk) the file is cut back to the last whole line
// written, so that what stays is whole, and the exit code says so.
int write_lines(Context &c, const QString &file, const QByteArray &bytes)
{
    if (is_stdio(file)) {
        if (c.out.printBytes(bytes))
            return Success;
        c.out.error(c.msg("ctl_output_failed").arg(file, QStringLiteral("write error")));
        return OutputError;
    }
    QFile f(file);
    // Unbuffered, so that write() hands the bytes to the system at once and a full disk shows as a
    // short count on the block concerned. With Qt's buffer the failure would appear later, when
    // `done` had already moved past the lost bytes.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        c.out.error(c.msg("ctl_output_failed").arg(file, f.errorString()));
        return OutputError;
    }
    // Small blocks: a full disk costs at most the lines of one block.
    constexpr qsizetype block = 8 * 1024;
    // Counts the bytes known to be written. It is the start of the next block, the size the file
    // is cut back to when a write fails, and the figure given in that message.
    qsizetype done = 0;
    while (done < bytes.size()) {
        qsizetype end = std::min(bytes.size(), done + block);
        // The last block needs no search and may end without a line end. For an earlier one, with
        // done = 0 and the last line end of the first 8192 bytes at 8150, `end` becomes 8151 and
        // the next block starts there, at the beginning of a line.
        if (end < bytes.size()) {
            // End the block after the last line end in it; a line longer than a block goes whole.
            const qsizetype cr = bytes.lastIndexOf('\n', end - 1);
            end = cr >= done ? cr + 1 : bytes.indexOf('\n', end);
            if (end < 0)
                end = bytes.size();
        }
        const qint64 written = f.write(bytes.constData() + done, end - done);
        if (written != end - done) {
            // The reason is copied before resize() and close(), since further calls on the file
            // can change or clear its error text.
            const QString why = f.errorString();
            f.resize(done);
            f.close();
            c.out.error(c.msg("ctl_output_cut").arg(file, why).arg(done));
            return OutputError;
        }
        done = end;
    }
    // A file system that tells of a full disk only when the file is put on disk.
    if (::fsync(f.handle()) != 0) {
        c.out.error(c.msg("ctl_output_failed").arg(file, QString::fromLocal8Bit(std::strerror(errno))));
        return OutputError;
    }
    f.close();
    return Success;
}

// ---- asking

bool confirmed(Context &c, const QString &question, int &exit)
{
    if (c.inv.has("--yes"))
        return true;
    // Set before the answer is known and not reset on a yes, so `exit` has a meaning for the
    // caller only when this function returns false.
    exit = NotConfirmed;
    // Both ends must be a terminal: the question goes to the error stream and the answer comes
    // from the standard input. The standard output is not tested, so it may be redirected. A
    // backup piped in as `-` therefore needs --yes, because the standard input is then no
    // terminal.
    if (::isatty(STDIN_FILENO) != 1 || ::isatty(STDERR_FILENO) != 1) {
        c.out.error(c.msg("ctl_not_confirmed"));
        return false;
    }
    c.out.endProgress();
    std::fputs((question + QStringLiteral(" [y/N] ")).toLocal8Bit(), stderr);
    std::fflush(stderr);
    char answer[64] = {};
    // End of input (Ctrl-D) gives no answer at all and counts as not confirmed, with the same
    // message as a missing terminal.
    if (!std::fgets(answer, sizeof answer, stdin)) {
        c.out.error(c.msg("ctl_not_confirmed"));
        return false;
    }
    // Only the first character counts. Enter alone leaves a line feed here, which is a no, in
    // keeping with the capital N of the prompt; a leading space is a no too.
    const char first = answer[0];
    // Yes in English and Italian: y(es), s(i).
    if (first == 'y' || first == 'Y' || first == 's' || first == 'S')
        return true;
    c.out.error(c.msg("ctl_cancelled"));
    return false;
}

// Takes an array or an object, the two things a JSON document can have at its top. Another kind of
// value would come out as an empty object, because toObject() yields one for it.
QString json_text(const QJsonValue &value)
{
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented));
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented));
}

// Handlers end with `return printed(...)`, so a failed write to the standard output (a closed
// pipe, a full disk behind a redirection) becomes the command's exit code instead of passing as
// success.
int printed(Context &c, const QString &text)
{
    if (c.out.print(text))
        return Success;
    c.out.error(c.msg("ctl_output_failed").arg(QStringLiteral("-"), QStringLiteral("write error")));
    return OutputError;
}

// ---- probe

int probe(Context &c, Session &s)
{
    // The level is worked out from the firmware text the session holds after connecting; nothing
    // more is asked of the instrument here.
    const double level = firmware_level(s.firmware());
    if (c.inv.has("--json")) {
        QJsonObject o{{"device", s.device()},
                      {"firmware", s.firmware()},
                      {"level", level},
                      {"satellite_locator", s.hasLocator()}};
        return printed(c, json_text(o));
    }
    return printed(c, c.msg("ctl_probe_result").arg(s.firmware()).arg(level).arg(s.device()) +
                          QLatin1Char('\n'));
}

// ---- plans

int plan_list(Context &c)
{
    int exit = Success;
    auto db = open_database(c, false, exit);
    if (!db)
        return exit;
    try {
        const QStringList names = plan_names(*db);
        if (c.inv.has("--json")) {
            QJsonArray all;
            for (const QString &name : names) {
                // A plan that cannot be loaded under a listed name is still shown, with 0
                // programs, so the list keeps every name the database gave.
                const std::optional<PlanFile> plan = load_plan(*db, name);
                all.append(QJsonObject{{"name", name}, {"programs", plan ? int(plan->programs.size()) : 0}});
            }
            return printed(c, json_text(all));
        }
        QString text;
        for (const QString &name : names)
            text += name + QLatin1Char('\n');
        return printed(c, text);
    } catch (const DbError &e) {
        return database_failed(c, e);
    }
}

// The plan of the first argument, or nullopt with exit set after saying why.
std::optional<PlanFile> plan_of(Context &c, Database &db, int &exit)
{
    // Blanks around the name are dropped before the lookup, so a quoted " Home " finds the plan
    // Home. On success `exit` is not touched: the callers rely on it only after a nullopt.
    const QString name = c.inv.arguments.value(0).trimmed();
    try {
        std::optional<PlanFile> plan = load_plan(db, name);
        if (!plan) {
            c.out.error(c.msg("ctl_no_plan").arg(name));
            exit = NotFound;
        }
        return plan;
    } catch (const DbError &e) {
        exit = database_failed(c, e);
        return std::nullopt;
    }
}

// Builds one row of plan_show()'s table. The cells stand in the order of the heading there, 15 of
// each, so a cell added, removed or moved here needs the same change in the heading.
QString shown_program(const ProgramRecord &p)
{
    // The position in the list is the stored value: 0 is OFF, 1 is 13V, 2 is 18V. A value outside
    // the list is shown as its number, so 5 appears as "5" rather than as an empty cell.
    const QStringList lnb{QStringLiteral("OFF"), QStringLiteral("13V"), QStringLiteral("18V")};
    QStringList cells;
    cells << p.pg_num << p.frequenza
          << (p.loc_osc ? QStringLiteral("1IF") : QStringLiteral("LO%1").arg(program_oscillator(p) + 1))
          << (p.sat_ad == 1 ? QStringLiteral("digital ") + p.qpsk_symbolrate : QStringLiteral("analog"))
          << plain_number(p.satchbw) << lnb.value(p.lnb_volt, QString::number(p.lnb_volt))
          << (p.K22 == 1 ? QStringLiteral("ON") : QStringLiteral("OFF"))
          << diseqc_command_texts().value(p.diseqc_cmd)
          << (p.logger_pos.isEmpty() ? QStringLiteral("-") : p.logger_pos) << QString::number(p.logger_state)
          << plain_number(p.monitor_state) << p.lev_min + QLatin1Char('/') + p.lev_max
          << p.noise_min + QLatin1Char('/') + p.noise_max << p.chber_min + QLatin1Char('/') + p.chber_max
          << p.mer_min + QLatin1Char('/') + p.mer_max;
    return cells.join(QLatin1Char('\t'));
}

// The table is for reading and shows a choice of fields as text. With --json the output is made by
// plan_file_bytes(), the same bytes that plan_export() writes, so it can be kept as a plan file.
int plan_show(Context &c)
{
    int exit = Success;
    auto db = open_database(c, false, exit);
    if (!db)
        return exit;
    const std::optional<PlanFile> plan = plan_of(c, *db, exit);
    if (!plan)
        return exit;
    if (c.inv.has("--json"))
        return c.out.printBytes(plan_file_bytes(*plan)) ? Success : OutputError;
    QString text = c.msg("ctl_plan_heading")
                       .arg(plan->name)
                       .arg(oscillator_text(plan->config, 0), oscillator_text(plan->config, 1),
                            oscillator_text(plan->config, 2), oscillator_text(plan->config, 3)) +
                   QLatin1Char('\n');
    text += QStringLiteral(
        "PROGRAM\tFREQ\tLO\tMODE\tCHBW\tLNB\t22K\tDISEQC\tLOGGER\tACTIVE\tMONITOR\tLEVEL\tCN\tCHBER\tMER\n");
    for (const ProgramRecord &p : plan->programs)
        text += shown_program(p) + QLatin1Char('\n');
    return printed(c, text);
}

// The plan is loaded before the output is opened, so an unknown name or a database error leaves an
// existing file as it was.
int plan_export(Context &c)
{
    int exit = Success;
    auto db = open_database(c, false, exit);
    if (!db)
        return exit;
    const std::optional<PlanFile> plan = plan_of(c, *db, exit);
    if (!plan)
        return exit;
    return write_whole(c, c.inv.arguments.value(1), plan_file_bytes(*plan));
}

// The file is read and parsed in full before the database is opened. The order matters because
// this is the one command here that opens it with create = true: a bad file must not leave a new
// database behind.
int plan_import(Context &c)
{
    int exit = Success;
    const std::optional<QByteArray> bytes = read_input(c, c.inv.arguments.value(0), kMaxPlanFileBytes, exit);
    if (!bytes)
        return exit;
    const PlanFileRead read = read_plan_file(*bytes);
    if (!read.plan) {
        c.out.error(plan_file_problem_text(read.problem, c.out.language()));
        return BadInput;
    }
    auto db = open_database(c, true, exit);
    if (!db)
        return exit;
    try {
        // A false result is reported as a name already taken, which is why --replace is passed on
        // here. It is an answer, not an exception, and gives BadInput rather than DatabaseError.
        if (!store_plan(*db, *read.plan, c.inv.has("--replace"))) {
            c.out.error(c.msg("ctl_plan_exists").arg(read.plan->name));
            return BadInput;
        }
    } catch (const DbError &e) {
        return database_failed(c, e);
    }
    c.out.note(c.msg("ctl_plan_imported").arg(read.plan->name).arg(read.plan->programs.size()));
    return Success;
}

// The plan of --plan, read before the meter is touched (tune, measure); nullopt without it.
int plan_option(Context &c, std::optional<PlanFile> &plan)
{
    // One without the other is a usage error, told with the other options' checks.
    if (!c.inv.has("--plan") || !c.inv.has("--program"))
        return Success;
    // From here on `plan` is filled or an error code is returned. The early Success above leaves
    // it empty, so the caller tells "no plan asked for" by looking at the optional, not at the
    // code.
    int exit = Success;
    auto db = open_database(c, false, exit);
    if (!db)
        return exit;
    const QString name = c.inv.value("--plan").trimmed();
    try {
        plan = load_plan(*db, name);
    } catch (const DbError &e) {
        return database_failed(c, e);
    }
    if (plan)
        return Success;
    c.out.error(c.msg("ctl_no_plan").arg(name));
    return NotFound;
}

// Turns the unit's name into its position in the list: dBuV is 0, dBmV 1, dBm 2. Without --unit
// the answer is 0. The order of the list is thus part of the result, and `unit` is -1 when
// UsageError is returned.
int level_unit_of(Context &c, int &unit)
{
    const QString given = c.inv.has("--unit") ? c.inv.value("--unit") : QStringLiteral("dBuV");
    const QStringList units{QStringLiteral("dBuV"), QStringLiteral("dBmV"), QStringLiteral("dBm")};
    // The comparison minds capitals: "dBm" gives 2, "dbm" gives -1 and is refused with the list of
    // accepted names.
    unit = int(units.indexOf(given));
    if (unit < 0) {
        c.out.error(
            c.msg("ctl_bad_value").arg(QStringLiteral("--unit"), given, units.join(QStringLiteral(", "))));
        return UsageError;
    }
    return Success;
}

// Takes the connect step as a function instead of a ready session, because mode, unit, plan and
// confirmation must all be settled first. A wrong option or a "no" then ends the command before
// the instrument is addressed.
int plan_transfer(Context &c, const std::function<int(Session &)> &connect)
{
    const QString modeText = c.inv.value("--mode");
    if (!c.inv.has("--mode") || (modeText != QLatin1String("0") && modeText != QLatin1String("1") &&
                                 modeText != QLatin1String("2"))) {
        c.out.error(
            c.msg("ctl_bad_value").arg(QStringLiteral("--mode"), modeText, QStringLiteral("0, 1, 2")));
        return UsageError;
    }
    // The text was compared with "0", "1" and "2" just above, so the conversion cannot fail and
    // the number can serve as an index into transferCaptions and as a TransferMode.
    const int mode = modeText.toInt();
    int unit = 0;
    if (const int bad = level_unit_of(c, unit))
        return bad;
    int exit = Success;
    std::optional<PlanFile> plan;
    {
        // The inner block ends the database's life here, once the plan has been copied out. It is
        // not held open while the question waits for an answer or while the transfer runs.
        auto db = open_database(c, false, exit);
        if (!db)
            return exit;
        plan = plan_of(c, *db, exit);
        if (!plan)
            return exit;
    }
    // The window's question: the transfer key's tooltip, then "Do you want to continue?".
    const TransferCaption caption = transferCaptions[mode];
    const QString question =
        QString::fromUtf8(c.out.language() == Language::Italian ? caption.italian : caption.english) +
        QLatin1Char('\n') + c.row(MessageRow::continue_question);
    if (!confirmed(c, question, exit))
        return exit;

    Session s(c.out);
    // A failed connect returns its own exit code; nothing has been sent of the plan by then.
    if (const int failed = connect(s))
        return failed;
    PlanTransferInput input;
    input.programs = plan->programs;
    // The channel bandwidth of the program shown: the window shows the plan's first program.
    input.chbw = plan->programs.empty() ? 36 : plan->programs.front().satchbw;
    input.level_unit = unit;
    const PlanConfig config = plan->config;
    const PlanTransferResult result = run_plan_transfer(
        s.link(), TransferMode(mode), input,
        [&config](const ProgramRecord &p) { return oscillator_text(config, program_oscillator(p)); },
        [&c](int written, int total) {
            c.out.progress(c.msg("ctl_progress_programs").arg(written).arg(total));
        });
    c.out.endProgress();
    // Told apart from the end of the transfer: a cut table gives its message whether the transfer
    // then counts as done or not, and does not change the exit code.
    if (result.tableCut)
        c.out.error(c.msg("ps_logger_table_cut"));
    if (result.end != TransferEnd::Done) {
        QString text = c.msg(transfer_end_message(result.end));
        // Only some of these messages name the program at which the transfer stopped. The test
        // keeps arg() from being called on a text without a place for it, which Qt answers with a
        // warning.
        if (text.contains(QLatin1String("%1")))
            text = text.arg(result.program);
        c.out.error(text);
        return LinkLost;
    }
    c.out.note(c.msg("ctl_transferred").arg(plan->name).arg(result.programsWritten));
    return Success;
}

// ---- the logger

int logger_job(Session &s, LoggerJob job)
{
    // The Download window opened and its button pressed: "DEVICE 0" as it becomes active.
    s.link().cmd_text = cmd::device_0();
    s.link().send_command();
    // The link is looked at before the job itself starts, so that a connection lost on this first
    // command ends here with its own code.
    if (const int lost = s.linkState())
        return lost;
    // The two downloads go through run_logger_listing(), which leaves the listing's bytes on the
    // link for logger_download() to take; the deletions go through run_logger_job() and have no
    // listing to fetch.
    const bool listing = job == LoggerJob::DownloadAll || job == LoggerJob::DownloadLast;
    if (!(listing ? run_logger_listing(s.link(), job) : run_logger_job(s.link(), job)))
        return s.linkState();
    return Success;
}

// Receives the whole listing into memory first and writes it afterwards. The output file is
// opened, and so emptied, only once the download has succeeded: a lost link leaves an earlier file
// of that name as it was.
int logger_download(Context &c, Session &s)
{
    const QString file = c.inv.arguments.value(0);
    QElapsedTimer clock;
    clock.start();
    // Far enough back for the first bytes to be shown at once: at 0 ms the difference is 1000,
    // above the 200 ms that otherwise separate two updates.
    qint64 lastShown = -1000;
    // The count starts again from zero, so the bytes exchanged while connecting do not enter the
    // progress or the rate.
    s.port().resetCount();
    s.port().onReceived = [&](qint64 received) {
        if (clock.elapsed() - lastShown < 200)
            return;
        lastShown = clock.elapsed();
        // The floor of one millisecond avoids a division by zero when bytes arrive as the clock
        // starts. After that the rate is the average since the start: 5000 bytes in 2000 ms show
        // as 2500 a second.
        const double seconds = std::max(0.001, double(clock.elapsed()) / 1000.0);
        c.out.progress(c.msg("ctl_progress_bytes").arg(received).arg(qint64(double(received) / seconds)));
    };
    const LoggerJob job = c.inv.has("--last") ? LoggerJob::DownloadLast : LoggerJob::DownloadAll;
    const int exit = logger_job(s, job);
    // The handler refers to local variables of this function, while the port belongs to the
    // session and outlives them. It must be taken off before returning, and this line stands ahead
    // of every return.
    s.port().onReceived = nullptr;
    c.out.endProgress();
    if (exit != Success) {
        c.out.error(c.msg("ctl_download_nothing").arg(file));
        return exit;
    }
    const QByteArray bytes = downloaded_listing_bytes(s.link().take_reply_bytes());
    if (const int failed = write_lines(c, file, bytes))
        return failed;
    if (!is_stdio(file))
        c.out.note(c.msg("ctl_downloaded").arg(bytes.size()).arg(file));
    return Success;
}

// ---- satellites

int needs_locator(Context &c, Session &s)
{
    if (s.hasLocator())
        return Success;
    c.out.error(c.msg("ctl_no_locator").arg(s.firmware()));
    return NotPossible;
}

// Reads the instrument's table or says why not. The link's state is asked first, so a lost
// connection returns the session's own code and the message about an unread table is kept for a
// link that still stands.
int read_table(Context &c, Session &s, SatelliteTable &table)
{
    if (read_satellite_table(s.link(), table))
        return Success;
    if (const int lost = s.linkState())
        return lost;
    c.out.error(c.msg("ctl_table_not_read"));
    return LinkLost;
}

int satellites_list(Context &c, Session &s)
{
    if (const int refused = needs_locator(c, s))
        return refused;
    SatelliteTable table;
    if (const int failed = read_table(c, s, table))
        return failed;
    if (c.inv.has("--json")) {
        QJsonArray all;
        // The slot number is the position in the table, counted from 0. It is the number that the
        // backup file stores and that a restore writes to.
        for (int slot = 0; slot < table.names.size(); ++slot)
            all.append(QJsonObject{{"slot", slot},
                                   {"name", table.names[slot]},
                                   {"empty", table.names[slot] == QLatin1String(asl_empty_name)}});
        return printed(c, json_text(all));
    }
    QString text;
    for (int slot = 0; slot < table.names.size(); ++slot)
        text += QString::number(slot) + QLatin1Char('\t') + table.names[slot] + QLatin1Char('\n');
    return printed(c, text);
}

// Collects every slot before writing anything. One slot without a block ends the command with no
// file made, so a backup with silent gaps cannot come about.
int satellites_backup(Context &c, Session &s)
{
    if (const int refused = needs_locator(c, s))
        return refused;
    SatelliteTable table;
    if (const int failed = read_table(c, s, table))
        return failed;
    QJsonArray entries;
    for (int slot = 0; slot < table.names.size(); ++slot) {
        // The slot's own block, as the satellite window keeps it in the PC list.
        const std::optional<QString> block = satellite_block(table.master, make_asl_record(slot));
        if (!block) {
            c.out.error(c.msg("ctl_block_missing").arg(slot));
            return NotPossible;
        }
        entries.append(QJsonObject{{"slot", slot}, {"name", table.names[slot]}, {"data", *block}});
    }
    const QJsonObject file{{"format", QLatin1String(satelliteFileFormat)},
                           {"version", satelliteFileVersion},
                           {"firmware", s.firmware()},
                           {"slots", entries}};
    if (const int failed = write_whole(c, c.inv.arguments.value(0), QJsonDocument(file).toJson()))
        return failed;
    c.out.note(c.msg("ctl_backed_up").arg(entries.size()).arg(c.inv.arguments.value(0)));
    return Success;
}

// One entry of a backup file. read_backup() hands these out only after its checks, and
// satellites_restore() relies on that: `slot` is within 0 and asl_slot_count - 1 and occurs once.
struct BackupSlot
{
    int slot;
    QString name;
    QString data;
};

// The entries of a backup, checked whole before anything is sent.
std::optional<std::vector<BackupSlot>> read_backup(Context &c, const QByteArray &bytes)
{
    const QString file = c.inv.arguments.value(0);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // Gives the reason with the file's name and returns the empty result, so each check below can
    // refuse in a single statement.
    const auto bad = [&](const QString &why) -> std::optional<std::vector<BackupSlot>> {
        c.out.error(c.msg("ctl_backup_bad").arg(file, why));
        return std::nullopt;
    };
    if (error.error != QJsonParseError::NoError)
        return bad(error.errorString());
    // A document whose top is an array gives an empty object here and is then refused by the
    // format test, with no check of its own.
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(satelliteFileFormat) ||
        root.value(QStringLiteral("version")).toInt(-1) != satelliteFileVersion)
        return bad(QStringLiteral("format, version"));
    std::vector<BackupSlot> out;
    // Slot numbers met so far. insert() reports whether the number was new, so a file with slot 3
    // twice is refused at the second one; otherwise the later entry would overwrite the earlier on
    // the instrument.
    std::set<int> seen;
    for (const QJsonValue &v : root.value(QStringLiteral("slots")).toArray()) {
        const QJsonObject o = v.toObject();
        // A slot that is missing, not a number or not whole becomes -1, which the range test
        // refuses. A missing name or block becomes an empty text and meets the tests further down.
        BackupSlot b{o.value(QStringLiteral("slot")).toInt(-1), o.value(QStringLiteral("name")).toString(),
                     o.value(QStringLiteral("data")).toString()};
        const QString where = QStringLiteral("slot %1").arg(b.slot);
        if (b.slot < 0 || b.slot >= asl_slot_count || !seen.insert(b.slot).second)
            return bad(where);
        // An entry that marks an empty slot is let through without the end record, since a restore
        // clears such a slot and sends no block for it.
        const bool empty = b.name.trimmed() == QLatin1String(asl_empty_name);
        // What the satellite window refuses to send: a name the instrument cannot keep or would
        // list as a refusal, a character the line cannot carry, a block that is not one.
        if (b.name.trimmed().isEmpty() || b.name.size() > asl_name_length ||
            b.name.contains(QLatin1String("ERROR")) || first_uncarried(b.name) || first_uncarried(b.data) ||
            (!empty && !b.data.endsWith(QLatin1String(satellite_end_record))))
            return bad(where);
        out.push_back(b);
    }
    // Covers a file without "slots", with something other than an array there, and with an empty
    // array: all three leave nothing to restore.
    if (out.empty())
        return bad(QStringLiteral("slots"));
    return out;
}

// Brings the slots named in the backup to the backup's state, one after the other; slots that the
// file does not name are not touched. It stops at the first failure, and slots written before that
// keep their new content. Running it again is cheap, because slots that already match are skipped.
int satellites_restore(Context &c, Session &s, const std::vector<BackupSlot> &entries)
{
    if (const int refused = needs_locator(c, s))
        return refused;
    // The window's first reading, as it opens.
    SatelliteTable table;
    if (const int failed = read_table(c, s, table))
        return failed;
    int done = 0;
    for (const BackupSlot &b : entries) {
        ++done;
        c.out.progress(c.msg("ctl_progress_slots").arg(done).arg(entries.size()));
        // read_backup() checked the number against the fixed slot count; this checks it against
        // the table really read, which must hold the slot before names[b.slot] is used.
        if (b.slot >= table.names.size()) {
            c.out.error(c.msg("asl_no_slots"));
            return NotPossible;
        }
        // Three cases follow: the slot already matches and is skipped, the file marks it empty and
        // it is cleared, or it is written. Name and block must both match for a skip, and a slot
        // whose block cannot be found counts as different.
        const bool emptyInFile = b.name.trimmed() == QLatin1String(asl_empty_name);
        // A slot that holds the backup's satellite already is left alone: each block goes at the
        // line's pace of one character in 50 ms, some ten seconds a slot.
        if (!emptyInFile && table.names[b.slot] == b.name.trimmed() &&
            satellite_block(table.master, make_asl_record(b.slot)) == b.data)
            continue;
        bool taken = true;
        if (emptyInFile) {
            // "Delete from ZT7", which the window offers only on a slot that holds a satellite.
            if (table.names[b.slot].trimmed() == QLatin1String(asl_empty_name))
                continue;
            taken = clear_satellite_slot(s.link(), table, b.slot);
        } else {
            taken = write_satellite_slot(s.link(), table, b.slot, b.name, b.data);
        }
        // Asked before `taken` is looked at: a call that failed because the connection went must
        // be reported as a lost link, not as a slot the instrument refused.
        if (const int lost = s.linkState())
            return lost;
        if (!taken) {
            c.out.error(c.msg("ctl_slot_refused").arg(b.slot));
            return NotPossible;
        }
        // The next rounds compare against this table to decide what to skip. Once it no longer
        // counts as read, those decisions would have no ground, so the restore ends here although
        // this slot was taken.
        if (!table.read) {
            c.out.error(c.msg("ctl_table_not_read"));
            return LinkLost;
        }
    }
    c.out.endProgress();
    // The number given is that of the entries in the file, including those skipped because the
    // slot already matched.
    c.out.note(c.msg("ctl_restored").arg(entries.size()));
    return Success;
}

// ---- clock and logo

int clock(Context &c, Session &s)
{
    const ClockReading reading = read_clock(s.link());
    if (!reading.read) {
        c.out.error(c.msg("clock_not_read"));
        return LinkLost;
    }
    if (c.inv.has("--json"))
        return printed(c, json_text(QJsonObject{{"time", reading.time}, {"date", reading.date}}));
    return printed(c, c.msg("clock_shown").arg(reading.time, reading.date) + QLatin1Char('\n'));
}

// Reads the logo when `toSend` is empty and writes it otherwise. Both calls give back a text, so
// what is printed after a write is the result of write_logo() and not the argument.
int logo(Context &c, Session &s, const std::optional<LogoToSend> &toSend)
{
    const std::optional<QString> logo = toSend ? write_logo(s.link(), toSend->logo) : read_logo(s.link());
    if (!logo) {
        if (const int lost = s.linkState())
            return lost;
        c.out.error(c.msg("ctl_logo_not_read"));
        return LinkLost;
    }
    if (c.inv.has("--json"))
        return printed(c, json_text(QJsonObject{{"logo", *logo}}));
    return printed(c, *logo + QLatin1Char('\n'));
}

// The logo given, checked as the Configuration window checks it; nullopt with exit set.
std::optional<LogoToSend> logo_given(Context &c, int &exit)
{
    const LogoToSend out = logo_to_send_of(c.inv.arguments.value(0));
    exit = BadInput;
    // The length is tested before the character checks, so a text that is both too long and holds
    // a character the line cannot carry gets the message about its length. Exactly 80 characters
    // pass.
    if (out.logo.size() > kLogoMaxChars) {
        c.out.error(c.msg("ctl_logo_too_long").arg(kLogoMaxChars));
        return std::nullopt;
    }
    switch (out.check) {
    case LogoToSend::Check::HoldsError:
        c.out.error(c.msg("logo_refused"));
        return std::nullopt;
    case LogoToSend::Check::NotCarried:
        c.out.error(c.msg("text_not_carried").arg(character_named(out.logo, out.at)));
        return std::nullopt;
    case LogoToSend::Check::Ok:
        break;
    }
    exit = Success;
    return out;
}

} // namespace

// Finds the handler by comparing the command's full words, such as "plan list", one after the
// other. inv.command must point to a command. Whatever can fail without the instrument is done
// before withMeter() is reached, so a bad file, a refused question or a usage error does not open
// the port.
int run_command(const Invocation &inv, Output &out)
{
    Context c{inv, out};
    const QString command = QLatin1String(inv.command->words);
    const auto connect = [&](Session &s) { return s.connect(inv.value("--port")); };
    // A command on the instrument: the probe, then the job, then the link's state.
    const auto withMeter = [&](const std::function<int(Session &)> &job) {
        // The session lives only for this one job and ends with the lambda, after the handler has
        // returned. The handlers can therefore count on a connected session and need no closing
        // step.
        Session s(out);
        if (const int failed = connect(s))
            return failed;
        const int exit = job(s);
        return exit;
    };

    if (command == QLatin1String("probe"))
        return withMeter([&](Session &s) { return probe(c, s); });
    if (command == QLatin1String("plan list"))
        return plan_list(c);
    if (command == QLatin1String("plan show"))
        return plan_show(c);
    if (command == QLatin1String("plan export"))
        return plan_export(c);
    if (command == QLatin1String("plan import"))
        return plan_import(c);
    if (command == QLatin1String("plan transfer"))
        return plan_transfer(c, connect);
    if (command == QLatin1String("logger download"))
        return withMeter([&](Session &s) { return logger_download(c, s); });
    if (command == QLatin1String("logger delete-last"))
        return withMeter([&](Session &s) { return logger_job(s, LoggerJob::DeleteLast); });
    if (command == QLatin1String("logger delete-all")) {
        // Asked before connecting, as the deletion cannot be taken back from here; without --yes
        // or a typed yes the instrument is not contacted.
        int exit = Success;
        if (!confirmed(
                c, c.msg("ctl_confirm_delete_all") + QLatin1Char('\n') + c.row(MessageRow::continue_question),
                exit))
            return exit;
        return withMeter([&](Session &s) { return logger_job(s, LoggerJob::DeleteAll); });
    }
    if (command == QLatin1String("satellites list"))
        return withMeter([&](Session &s) { return satellites_list(c, s); });
    if (command == QLatin1String("satellites backup"))
        return withMeter([&](Session &s) { return satellites_backup(c, s); });
    if (command == QLatin1String("satellites restore")) {
        int exit = Success;
        const std::optional<QByteArray> bytes =
            read_input(c, inv.arguments.value(0), kMaxSatelliteFileBytes, exit);
        if (!bytes)
            return exit;
        // The whole file is checked before the question is put, so the number of slots the
        // question names is the number that will be worked through.
        const std::optional<std::vector<BackupSlot>> entries = read_backup(c, *bytes);
        if (!entries)
            return BadInput;
        if (!confirmed(c,
                       c.msg("ctl_confirm_restore").arg(entries->size()) + QLatin1Char('\n') +
                           c.row(MessageRow::continue_question),
                       exit))
            return exit;
        return withMeter([&](Session &s) { return satellites_restore(c, s, *entries); });
    }
    if (command == QLatin1String("tune") || command == QLatin1String("measure")) {
        // The options checked before the plan is looked for: a usage error is one whatever the
        // database holds.
        TuneSetup checked;
        // Called without a plan and only for its verdict: `checked` is not used afterwards, and
        // the command itself gets the options again through `inv`.
        if (const int bad = tune_setup_of(inv, out, nullptr, checked))
            return bad;
        std::optional<PlanFile> plan;
        if (const int failed = plan_option(c, plan))
            return failed;
        // Null when no plan was asked for. Otherwise it points into the local optional, which
        // stays alive until the command called below has returned.
        const PlanFile *given = plan ? &*plan : nullptr;
        return command == QLatin1String("tune") ? tune_command(inv, out, given)
                                                : measure_command(inv, out, given);
    }
    if (command == QLatin1String("db copy"))
        return db_copy(inv, out);
    if (command == QLatin1String("clock"))
        return withMeter([&](Session &s) { return clock(c, s); });
    if (command == QLatin1String("logo")) {
        int exit = Success;
        std::optional<LogoToSend> toSend;
        // Without an argument `toSend` stays empty and logo() reads instead of writing. An
        // argument that is given but empty still counts as one and goes through logo_given().
        if (!inv.arguments.isEmpty()) {
            toSend = logo_given(c, exit);
            if (!toSend)
                return exit;
        }
        return withMeter([&](Session &s) { return logo(c, s, toSend); });
    }
    // Reached when the words match none of the branches above, so a command added to the table
    // without a branch here ends with a message and UsageError instead of doing nothing.
    out.error(QStringLiteral("no handler for %1").arg(command));
    return UsageError;
}

} // namespace zt7::ctl
