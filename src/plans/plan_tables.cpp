/*
 * Works on the plan tables through record sets that the rest of the program shares, so a change to
 * the tables must also leave those sets on current records. Creating and deleting go through
 * atomically(), which pairs a transaction with a copy of the set handles; the *_records methods do
 * the work and count on that wrapper to undo a failure. Both reopen the lists once their saves or
 * deletes are done. read_plan() and plan_exists() query the database directly instead and move no
 * shared set.
 */
#include "plans/plan_tables.h"

#include "db/db_schema.h"
#include "db/dbengine.h"
#include "db/plan_sets.h"
#include "plans/program_record.h"

#include <type_traits>

namespace zt7 {

namespace {

using field::nome;
using table::configurazione;
using table::gruppo;
using table::programmi;

// Runs a compound operation as one transaction: all of its saves or none. On failure the
// shared sets are put back as they stood before it (the engine restores their positions; the
// handles the operation replaced are put back here), and the failure goes on to the caller.
template <typename Work> auto atomically(Database &db, PlanSets &sets, Work &&work)
{
    // Copied before any work is done, because work() may assign new sets to these members through
    // open_plan() or reopen_lists().
    const PlanSets before = sets;
    try {
        Transaction scope(db);
        // A void result cannot be kept in a variable, hence two branches. In both, commit() is
        // reached only when work() returned without throwing.
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            scope.commit();
        } else {
            auto result = work();
            scope.commit();
            return result;
        }
    } catch (...) {
        // Unwinding has already destroyed `scope` here, so the transaction is over before the old
        // handles come back.
        sets = before;
        throw;
    }
}

void deleteAll(RecordSet &set)
{
    // Starts from the first record itself, so a caller may pass a set standing anywhere.
    set.moveFirst();
    while (!set.eof()) {
        set.deleteCurrent();
        set.moveNext();
    }
}

bool moveSet(RecordSet &set, PlanTables::Step step)
{
    switch (step) {
    case PlanTables::Step::First:
        set.moveFirst();
        break;
    case PlanTables::Step::Last:
        set.moveLast();
        break;
    case PlanTables::Step::Next:
        set.moveNext();
        if (set.eof()) {
            set.moveLast();
            return false;
        }
        break;
    case PlanTables::Step::Previous:
        set.movePrevious();
        if (set.bof()) {
            set.moveFirst();
            return false;
        }
        break;
    }
    // For First and Last this is the only check, and it is what makes them answer false on an
    // empty set.
    return !set.bof() && !set.eof();
}

} // namespace

PlanTables::PlanTables(Database &db, PlanSets &sets) : db_(db), sets_(sets) {}

void PlanTables::open_plan(const QString &name)
{
    // Open both before replacing either, so that a failure leaves the shared sets as they were.
    RecordSet programs = db_.openFiltered(programmi, nome, name);
    RecordSet config = db_.openFiltered(configurazione, nome, name);
    sets_.plan_programs = std::move(programs);
    sets_.plan_config = std::move(config);
}

bool PlanTables::move_plan(Step step)
{
    return moveSet(sets_.plan_list, step);
}

bool PlanTables::move_program(Step step)
{
    return moveSet(sets_.plan_programs, step);
}

bool PlanTables::find_plan(const QString &name)
{
    return sets_.plan_list.findFirst(nome, name);
}

bool PlanTables::plan_exists(const QString &name)
{
    return !db_.readRecords(gruppo, nome, name).empty();
}

bool PlanTables::find_program_by_number(const QString &number)
{
    return sets_.plan_programs.findFirst(field::pg_num, number);
}

bool PlanTables::find_program_by_logger_position(const QString &position)
{
    return sets_.plan_programs.findFirst(field::logger_pos, position);
}

bool PlanTables::create_plan(const QString &name)
{
    // When the name is taken, the work returns false normally, so the transaction is still
    // committed, with nothing saved in it.
    return atomically(db_, sets_, [&] { return create_plan_records(name); });
}

bool PlanTables::create_plan_records(const QString &name)
{
    // The search moves the shared plan list, so a refused creation leaves it standing on the
    // existing plan.
    if (find_plan(name))
        return false;

    // The plan list entry first, then its program, then its configuration.
    sets_.plan_list.addNew();
    sets_.plan_list.setField(nome, name);
    sets_.plan_list.update();

    sets_.program_table.addNew();
    sets_.program_table.setField(nome, name);
    sets_.program_table.update();

    // A local set is enough for the save: open_plan() below replaces the shared configuration set
    // and so picks up this record.
    RecordSet config = db_.openFiltered(configurazione, nome, name);
    config.addNew();
    config.setField(nome, name);
    config.update();

    // The order matters: reopening puts a new set in program_table, so moveLast() must follow it,
    // and open_plan() must follow the saves to find the new records.
    reopen_lists();
    sets_.program_table.moveLast();
    open_plan(name);
    return true;
}

void PlanTables::delete_plan(const QString &name)
{
    atomically(db_, sets_, [&] { delete_plan_records(name); });
}

void PlanTables::delete_plan_records(const QString &name)
{
    // Searches again after each deletion, so several entries with the same name all go.
    while (find_plan(name))
        sets_.plan_list.deleteCurrent();

    RecordSet config = db_.openFiltered(configurazione, nome, name);
    deleteAll(config);
    // Looked up only now, after any store of another station that held the configuration.
    open_plan(name);
    // The configuration was already deleted through the local set, so this normally finds nothing;
    // the programs are the real work left.
    deleteAll(sets_.plan_config);
    deleteAll(sets_.plan_programs);

    reopen_lists();
}

void PlanTables::store_oscillator(int k, double value, std::optional<qint64> seen)
{
    // Resolved first, so that a k outside 0 to 3 throws before the record is opened for editing.
    const QLatin1String oscillator = oscillator_field(k);
    RecordSet &config = sets_.plan_config;
    config.moveFirst();
    if (seen)
        config.edit(*seen);
    else
        config.edit();
    config.setField(oscillator, value);
    config.update();
}

void PlanTables::hold_configuration(std::optional<qint64> seen)
{
    RecordSet &config = sets_.plan_config;
    config.moveFirst();
    config.hold(seen);
}

PlanTables::Picture PlanTables::read_plan(const QString &name)
{
    Picture picture;
    // Lives until the return, so the list entry, the programs and the configuration are all read
    // within one snapshot.
    const ReadSnapshot moment(db_);
    picture.listed = !db_.readRecords(gruppo, nome, name).empty();
    for (const StoredRecord &r : db_.readRecords(programmi, nome, name)) {
        // Converted and pushed together with its key, so index i means the same record in both
        // vectors. A field that cannot be read throws and no picture is returned.
        picture.programs.push_back(program_of(r));
        picture.keys.push_back(r.key);
    }
    // Only the first record counts if there are several; with none, both config and configVersion
    // stay empty.
    const std::vector<StoredRecord> config = db_.readRecords(configurazione, nome, name);
    if (!config.empty()) {
        picture.config = config_of(config.front());
        picture.configVersion = config.front().version;
    }
    return picture;
}

void PlanTables::reopen_lists()
{
    // Opened into locals first, as in open_plan(): if the second open throws, neither shared list
    // has been replaced.
    RecordSet plans = db_.openTable(gruppo);
    RecordSet programs = db_.openTable(programmi);
    sets_.plan_list = std::move(plans);
    sets_.program_table = std::move(programs);
}

} // namespace zt7
