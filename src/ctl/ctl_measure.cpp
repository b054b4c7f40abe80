/*
 * Takes measurements from the instrument in repeated passes and writes each pass as one row of
 * CSV, JSON Lines or log. measure_command checks the options, connects, sends the tuning set-up
 * and then loops: MeasureEngine runs a pass and reports its readings to a Collector, and a Sink
 * writes the row. measure_settings must know the signal path before it can resolve a quantity
 * name. The interrupt handler and the loop share one flag, which ends the run between passes. The
 * exit code tells a lost link, a failed output and a tripped alarm apart.
 */
#include "ctl/ctl_measure.h"

#include "core/own_messages.h"
#include "ctl/ctl_session.h"
#include "ctl/ctl_tune.h"
#include "engine/measure_engine.h"
#include "engine/measure_log.h"
#include "engine/measure_rules.h"
#include "link/formats.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <csignal>
#include <optional>

namespace zt7::ctl {

namespace {

// Ctrl-C asks the run to end; the pass under way ends first, so every row written is whole.
volatile std::sig_atomic_t interrupted = 0;

// Setting a sig_atomic_t flag is among the few things a signal handler may do; printing or
// touching the link has to wait for the loop, which reads the flag between passes.
extern "C" void on_interrupt(int)
{
    interrupted = 1;
}

// Indexed by PassSettings::level_unit, so the order matters: 0 is dBuV, 1 dBmV, 2 dBm. value()
// gives an empty string for an index outside the list.
const QStringList unitNames{QStringLiteral("dBuV"), QStringLiteral("dBmV"), QStringLiteral("dBm")};

// These two tables decide which names each path accepts, and their order is the order in which a
// refusal lists the allowed names.
constexpr Quantity analogPath[] = {Quantity::CarrierLevel, Quantity::AnalogCn, Quantity::AnalogNoise};
constexpr Quantity digitalPath[] = {Quantity::ChannelPower, Quantity::DigitalCn, Quantity::DigitalNoise,
                                    Quantity::Chber,        Quantity::Pvber,     Quantity::Cfo,
                                    Quantity::Mer,          Quantity::Ru};

// The quantity of a name on a path; nullopt when the path has none of that name.
std::optional<Quantity> quantity_on(const QString &name, bool digital)
{
    // The name must equal quantity_name exactly, letter case included; callers trim spaces
    // beforehand.
    if (digital) {
        for (Quantity q : digitalPath)
            if (quantity_name(q) == name)
                return q;
    } else {
        for (Quantity q : analogPath)
            if (quantity_name(q) == name)
                return q;
    }
    return std::nullopt;
}

QString msg(const Output &out, const char *key)
{
    return own_message(key, out.language());
}

// Reports and returns the code together, so a caller can write the refusal as a single return
// statement.
int bad_value(Output &out, const char *option, const QString &given, const QString &allowed)
{
    out.error(msg(out, "ctl_bad_value").arg(QLatin1String(option), given, allowed));
    return UsageError;
}

QString path_word(bool digital)
{
    return digital ? QStringLiteral("digital") : QStringLiteral("analog");
}

// A quantity named on the command line: on the pass's path, else a usage error that says so.
std::optional<Quantity> named_quantity(Output &out, const char *option, const QString &name, bool digital,
                                       int &exit)
{
    exit = Success;
    if (const auto q = quantity_on(name, digital))
        return q;
    exit = UsageError;
    // A name that exists on the other path gets its own message, with the path in use, because the
    // spelling is right and only the path does not fit. A name on neither path gets the list of
    // allowed ones.
    if (quantity_on(name, !digital))
        out.error(msg(out, "ctl_measure_other_path").arg(name, path_word(digital)));
    else {
        QStringList names;
        for (Quantity q : digital ? std::vector<Quantity>(std::begin(digitalPath), std::end(digitalPath))
                                  : std::vector<Quantity>(std::begin(analogPath), std::end(analogPath)))
            names << quantity_name(q);
        bad_value(out, option, name, names.join(QStringLiteral(", ")));
    }
    return std::nullopt;
}

// ---- the output

enum class Format { Csv, Jsonl, Log };

// Quotes a cell only when it holds a comma or a quote, and doubles the quotes inside: a,b becomes
// "a,b" and 5" becomes "5""". replace() changes its string in place, hence the copy.
QString csv_cell(const QString &cell)
{
    if (!cell.contains(QLatin1Char(',')) && !cell.contains(QLatin1Char('"')))
        return cell;
    return QLatin1Char('"') + QString(cell).replace(QLatin1String("\""), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// Rows end in CR LF, the line ending CSV readers expect, whatever the platform.
QByteArray csv_line(const QStringList &cells)
{
    QStringList quoted;
    for (const QString &c : cells)
        quoted << csv_cell(c);
    return (quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8();
}

// Where the rows go: each row is written whole and on its way before the next pass, and a row
// that cannot be written whole is taken back, so that the file ends with a whole row.
class Sink
{
public:
    // Keeps a reference to the Output, which must outlive the Sink. The file name "-" stands for
    // standard output in every method.
    Sink(Output &out, QString file) : out_(out), file_(std::move(file)) {}

    // Empties the file or makes it, then lets it close again; write() reopens it for each row.
    // Call it once before the first row, as a second call would drop the rows written so far.
    bool open()
    {
        if (file_ == QLatin1String("-"))
            return true;
        QFile f(file_);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            out_.error(msg(out_, "ctl_output_failed").arg(file_, f.errorString()));
            return false;
        }
        return true;
    }

    // A row of the CSV or JSON Lines file.
    bool write(const QByteArray &line)
    {
        if (file_ == QLatin1String("-")) {
            if (out_.printBytes(line))
                return true;
            out_.error(msg(out_, "ctl_output_failed").arg(file_, QStringLiteral("write error")));
            return false;
        }
        QFile f(file_);
        // Unbuffered, so that a full disk shows up in write() or flush() below, while the row can
        // still be taken back, and not when the file closes.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            out_.error(msg(out_, "ctl_output_failed").arg(file_, f.errorString()));
            return false;
        }
        // The length before the row is the mark to return to. If the file holds 1200 bytes and
        // only 30 of an 80-byte row get through, it is cut back to 1200, and the message gives
        // that number.
        const qint64 before = f.size();
        if (f.write(line) != line.size() || !f.flush()) {
            // Read before resize(), which may change the error the file reports.
            const QString why = f.errorString();
            f.resize(before);
            out_.error(msg(out_, "ctl_output_cut").arg(file_, why).arg(before));
            return false;
        }
        return true;
    }

    // A row of the log, written by the Real Time window's own writer.
    bool writeLog(const QStringList &cells)
    {
        // Standard output has no file for the log writer to append to, so the row is formatted
        // with the same tab separator and sent through write().
        if (file_ == QLatin1String("-"))
            return write(log_line(cells, QStringLiteral("\t")).toUtf8());
        if (append_log_row(file_, cells, QStringLiteral("\t")))
            return true;
        out_.error(msg(out_, "ctl_output_cut")
                       .arg(file_, QStringLiteral("write error"))
                       .arg(QFileInfo(file_).size()));
        return false;
    }

private:
    Output &out_;
    QString file_;
};

// The readings a pass took, as they came.
struct Collector final : PassObserver
{
    std::vector<std::pair<Quantity, QString>> read;
    std::vector<std::pair<Quantity, AlarmState>> judged;
    void reading_taken(Quantity q, const QString &shown, AlarmState alarm) override
    {
        // Every reading is kept, but only those with an active alarm go into judged, so a quantity
        // without one is absent from the JSON "alarms" object instead of showing as PASS.
        read.emplace_back(q, trim_spaces(shown));
        if (alarm != AlarmState::Off)
            judged.emplace_back(q, alarm);
    }
};

QByteArray json_line(const PassSettings &settings, const Collector &pass, const StoredPass &stored,
                     const QDateTime &time)
{
    QJsonObject values;
    // Inserting a name again replaces its value, so if a pass reports a quantity twice the last
    // reading stands.
    for (const auto &[q, shown] : pass.read)
        values.insert(quantity_name(q), shown);
    QJsonObject alarms;
    for (const auto &[q, state] : pass.judged)
        alarms.insert(quantity_name(q),
                      state == AlarmState::Tripped ? QStringLiteral("FAIL") : QStringLiteral("PASS"));
    // Qt's ISO text of a plain local time has no offset. Converting to a fixed offset first adds
    // it, as in 12:00:00+02:00, so rows from different zones or from both sides of a clock change
    // can be ordered.
    QJsonObject o{{"time", time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate)},
                  {"path", path_word(settings.digital)},
                  {"frequency", trim_spaces(settings.frequency)},
                  {"unit", unitNames.value(settings.level_unit)},
                  {"values", values},
                  {"alarms", alarms},
                  {"status", stored.status}};
    // The oscillator is left out when first_if is set, so readers of the rows must treat the key
    // as optional.
    if (!settings.first_if)
        o.insert(QStringLiteral("oscillator"), trim_spaces(settings.oscillator));
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

// The limits of an alarm named without them: the program's, as the window's limit boxes hold
// them once it is loaded, or the boxes' own start.
AlarmLimits limits_without_given(const TuneSetup &setup, Quantity q)
{
    if (!setup.program)
        return starting_limits(q);
    const ProgramRecord &p = *setup.program;
    // A program holds one pair of level limits and one of noise limits, each shared by the analog
    // and the digital quantity. Every result here has enabled false; measure_settings switches the
    // alarm on.
    switch (q) {
    case Quantity::CarrierLevel:
    case Quantity::ChannelPower:
        return {false, p.lev_min, p.lev_max};
    case Quantity::AnalogCn:
    case Quantity::DigitalCn:
        return {false, p.noise_min, p.noise_max};
    case Quantity::Chber:
        return {false, p.chber_min, p.chber_max};
    case Quantity::Mer:
        return {false, p.mer_min, p.mer_max};
    default:
        return {};
    }
}

} // namespace

int measure_settings(const Invocation &inv, Output &out, const TuneSetup &setup, PassSettings &s)
{
    // Must come first: the names in --measure and --alarm are looked up on this path.
    s.digital = setup_path(setup, true);
    if (setup.unit) {
        // The limits are given in the unit the instrument reads in.
        s.level_unit = *setup.unit;
        s.unit_entry = *setup.unit;
    }
    int exit = Success;
    // Without --measure, a pass takes the path's main level: channel power on digital, carrier
    // level on analog.
    const QString measured = inv.has("--measure")
                                 ? inv.value("--measure")
                                 : quantity_name(s.digital ? Quantity::ChannelPower : Quantity::CarrierLevel);
    for (const QString &name : measured.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto q = named_quantity(out, "--measure", name.trimmed(), s.digital, exit);
        if (!q)
            return exit;
        s.ticked[size_t(index_of(*q))] = true;
    }
    // A value such as "," or an empty one leaves no parts after the split, so the loop above
    // passes without an error and nothing is ticked. It is refused here, before a run with no
    // readings.
    if (!any_ticked(s))
        return bad_value(out, "--measure", measured, QStringLiteral("a list of quantities"));
    // An entry is NAME or NAME=MIN:MAX. In X=30:40 the "=" is at 1, the name is X and the rest
    // splits into 30 and 40. X=30 gives one part and X=30: an empty second one; both are refused.
    // A plain X keeps the limits from limits_without_given.
    for (const QString &given : inv.value("--alarm").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype eq = given.indexOf(QLatin1Char('='));
        const QString name = (eq < 0 ? given : given.left(eq)).trimmed();
        const auto q = named_quantity(out, "--alarm", name, s.digital, exit);
        if (!q)
            return exit;
        if (!has_alarm(*q)) {
            out.error(msg(out, "ctl_measure_no_alarm").arg(name));
            return UsageError;
        }
        AlarmLimits limits = limits_without_given(setup, *q);
        if (eq >= 0) {
            const QStringList typed = given.mid(eq + 1).split(QLatin1Char(':'));
            if (typed.size() != 2 || typed[0].trimmed().isEmpty() || typed[1].trimmed().isEmpty()) {
                out.error(msg(out, "ctl_measure_no_limits").arg(name));
                return UsageError;
            }
            limits.min = typed[0].trimmed();
            limits.max = typed[1].trimmed();
        }
        limits.enabled = true;
        // Replaces the whole entry, so when a quantity is named twice the later one wins.
        s.alarm(*q) = limits;
    }
    return Success;
}

int measure_command(const Invocation &inv, Output &out, const PlanFile *plan)
{
    TuneSetup setup;
    if (const int bad = tune_setup_of(inv, out, plan, setup))
        return bad;
    PassSettings settings;
    if (const int bad = measure_settings(inv, out, setup, settings))
        return bad;

    bool ok = true;
    const int count = inv.has("--count") ? inv.value("--count").toInt(&ok) : 1;
    // toInt gives 0 for text that is no number, and 0 means running until Ctrl-C, so ok has to be
    // tested too: "--count ten" would otherwise run without end.
    if (!ok || count < 0)
        return bad_value(out, "--count", inv.value("--count"), QStringLiteral("a whole number from 0"));
    const double every = inv.has("--every") ? inv.value("--every").toDouble(&ok) : 0.0;
    if (!ok || every < 0)
        return bad_value(out, "--every", inv.value("--every"), QStringLiteral("seconds from 0"));

    const QString file = inv.has("--output") ? inv.value("--output") : QStringLiteral("-");
    Format format = Format::Csv;
    // Without --format the file's suffix decides, in either letter case: run.JSONL gives JSON
    // Lines. An unknown suffix, or "-" with none, falls back to CSV; only an unknown --format is
    // refused.
    const QString formatName =
        inv.has("--format") ? inv.value("--format") : QFileInfo(file).suffix().toLower();
    if (formatName == QLatin1String("jsonl") || formatName == QLatin1String("json"))
        format = Format::Jsonl;
    else if (formatName == QLatin1String("log"))
        format = Format::Log;
    else if (inv.has("--format") && formatName != QLatin1String("csv"))
        return bad_value(out, "--format", formatName, QStringLiteral("csv, jsonl, log"));

    Session session(out);
    if (const int failed = session.connect(inv.value("--port")))
        return failed;

    // The set-up first, as the window's controls send it; the passes then run with what the
    // controls hold after it.
    send_tune_setup(session.link(), setup, settings);
    // send_tune_setup returns nothing that is looked at here, so the link itself is asked whether
    // it is still up.
    if (const int lost = session.linkState())
        return lost;

    Sink sink(out, file);
    // Opening empties the file, so it waits until the link is up and tuned; a failed connection
    // leaves an earlier run's file as it was.
    if (!sink.open())
        return OutputError;
    if (format == Format::Csv && !sink.write(csv_line(page_titles())))
        return OutputError;

    // Cleared before the handler goes in, so a Ctrl-C from then on is not wiped out.
    interrupted = 0;
    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // the exchange under way goes on
    sigaction(SIGINT, &action, &previous);

    MeasureEngine engine(session.link());
    const int signalMode = settings.digital ? 3 : 2;
    bool anyAlarm = false;
    int exit = Success;
    int done = 0;
    QElapsedTimer clock;
    // From here to the restoring of the old handler the loop is left by break, not return, so that
    // the handler does not stay installed after the command.
    while (count == 0 || done < count) {
        // Restarted for each pass, because --every counts from start to start: with 2.5 seconds, a
        // pass of 900 ms leaves 1600 ms to wait, while one of 3000 ms is followed at once.
        clock.start();
        Collector pass;
        const PassResult result = engine.run_pass(settings, pass);
        // A broken pass writes no row and is not counted; after four whole passes the message
        // names pass 5. Rows already written stay.
        if (result.link_lost || !result.ran) {
            out.error(msg(out, "ctl_measure_lost").arg(done + 1));
            exit = LinkLost;
            break;
        }
        ++done;
        // Once raised it stays set, so one alarm in any pass shows in the exit code of the whole
        // run.
        anyAlarm = anyAlarm || result.alarm_raised;
        // Taken once, so the stored cells and the JSON line of a pass carry the same time.
        const QDateTime now = QDateTime::currentDateTime();
        const StoredPass stored = stored_pass(settings, signalMode, result.shown, result.alarm_raised, now);
        bool written = true;
        switch (format) {
        case Format::Csv:
            written = sink.write(csv_line(stored.cells));
            break;
        case Format::Jsonl:
            written = sink.write(json_line(settings, pass, stored, now));
            break;
        case Format::Log:
            written = sink.writeLog(stored.cells);
            break;
        }
        if (!written) {
            exit = OutputError;
            break;
        }
        // Checked before the wait, so the command ends right after its last pass instead of
        // sitting out one more interval.
        if (interrupted || (count != 0 && done >= count))
            break;
        // The next pass starts `every` seconds after this one started; Ctrl-C ends the wait.
        while (!interrupted && clock.elapsed() < qint64(every * 1000.0))
            QThread::msleep(std::min<qint64>(50, qint64(every * 1000.0) - clock.elapsed()));
        if (interrupted)
            break;
    }
    sigaction(SIGINT, &previous, nullptr);
    if (exit == Success)
        out.note(msg(out, "ctl_measure_done").arg(done));
    // A tripped alarm changes the code only of a run that otherwise succeeded, so LinkLost and
    // OutputError take precedence. A run ended by Ctrl-C counts as a success and can still return
    // AlarmTripped.
    if (exit == Success && anyAlarm)
        exit = AlarmTripped;
    return exit;
}

} // namespace zt7::ctl
