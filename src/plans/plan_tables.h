#pragma once

// Access to the plan tables (gruppo, configurazione, programmi) through the shared plan sets:
// opening a plan, the finds the editor uses, and creating and deleting whole plans. Names,
// numbers and positions always reach the database as values. Every failure is a DbError.
//
// Creating and deleting a plan each run as one transaction (see Transaction in dbengine.h):
// all of the plan's records or none of them, so that a crash or a failed write never leaves a
// plan without its program or configuration, nor programs of no plan. When one fails, the
// shared sets are as they were before it. The Plan Setup window's stores, deletes and
// transfers-with-stores open a Transaction of their own around their saves in the same way.

#include "plans/program_record.h"

#include <QString>

#include <optional>
#include <vector>

namespace zt7 {

class Database;
struct PlanSets;

class PlanTables
{
public:
    PlanTables(Database &db, PlanSets &sets);

    // One browsing move of a shared set.
    enum class Step { First, Last, Next, Previous };

    // Move the plan list / the plan's programs one step. True when the set then stands on a
    // record. A Next that passes the last record leaves the set on the last record, a Previous
    // that passes the first leaves it on the first, and both return false; so does every step
    // on an empty set.
    bool move_plan(Step step);
    bool move_program(Step step);

    // Replaces the plan's programs and the plan's configuration with those of the plan `name`
    // (letter case ignored), each on its first record.
    void open_plan(const QString &name);

    // Moves the plan list to the first plan called `name`; true when there is one.
    bool find_plan(const QString &name);
    // Whether the plan is on file now (not only in the plan list as it was read): another
    // station may have deleted it, or made it, since.
    bool plan_exists(const QString &name);
    // Move the plan's programs to the first program with that pg_num / logger_pos text; true
    // when found. Compared as text: "5" and "05" are different positions.
    bool find_program_by_number(const QString &number);
    bool find_program_by_logger_position(const QString &position);

    // Adds plan `name` with one program and one configuration record, all other fields at
    // their defaults, reopens the lists (the program table on its last record) and opens the
    // new plan. Does nothing, and returns false, when the plan exists.
    bool create_plan(const QString &name);

    // Removes the plan's gruppo record(s), its configuration and all its programs. The plan's
    // sets are left open on the (now empty) plan and the lists are reopened, so that no shared
    // set keeps records that are gone. The configuration goes before the programs are looked
    // up: a store of another station holds it (see store_oscillator), so a program that station
    // adds meanwhile is either refused there or found and deleted here, never left behind.
    void delete_plan(const QString &name);

    // Writes `value` as loc_osc1..loc_osc4 (k = 0..3) of the plan's configuration record. With
    // `seen` (the configuration's row version when its oscillators were shown) the write is
    // refused, DbError Changed, when another station saved the configuration since then, and
    // Gone when the plan was deleted.
    void store_oscillator(int k, double value, std::optional<qint64> seen = {});
    // Inside a transaction, holds the plan's configuration without writing it, so that another
    // station cannot delete the plan while a program of it is stored: Gone when the plan was
    // deleted, Changed when `seen` is given and the configuration was saved since.
    void hold_configuration(std::optional<qint64> seen = {});

    // The plan as it is on file at one moment, read in one short read: whether it is listed,
    // its programs in order and its configuration record.
    struct Picture
    {
        bool listed = false;
        std::vector<ProgramRecord> programs;
        std::vector<qint64> keys; // the programs' records (Bookmark::rowid), in the same order
        std::optional<PlanConfig> config;
        std::optional<qint64> configVersion;
    };
    Picture read_plan(const QString &name);

    // Opens the plan list and the program table again, each on its first record.
    void reopen_lists();

private:
    bool create_plan_records(const QString &name);
    void delete_plan_records(const QString &name);

    Database &db_;
    PlanSets &sets_;
};

} // namespace zt7
