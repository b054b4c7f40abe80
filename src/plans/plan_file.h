#pragma once
// Plan files: one plan (its name, its four oscillators and its programs) as a JSON text that
// technicians pass to each other and that an office prepares for a row of meters. The fields
// are the database's, under readable names; docs/plan-file.schema.json describes the file.
//
// A file is read whole or refused whole: every field is checked for its type and its range
// (the ranges the Plan Setup window's field rules keep), the program numbers and the logger
// positions for duplicates, and the first problem is named by its line and field. The records
// are then written as the file holds them: the window's store-time rules would change values
// and a plan exported and imported again would no longer be the same plan.

#include "core/language.h"
#include "plans/program_record.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zt7 {

class Database;

inline constexpr char planFileFormat[] = "zt7remote-plan";
inline constexpr int planFileVersion = 1;
// No plan comes near this (100 programs take some 60 KB); a bigger file is no plan file.
inline constexpr qint64 kMaxPlanFileBytes = 4 * 1024 * 1024;

struct PlanFile
{
    QString name;
    PlanConfig config; // config.nome is the plan's name
    std::vector<ProgramRecord> programs;
    friend bool operator==(const PlanFile &, const PlanFile &) = default;
};

// The file's text: UTF-8, two blanks of indent, one field a line, in the order of the schema.
QByteArray plan_file_bytes(const PlanFile &plan);

// What is wrong with a file, at the first problem found.
struct PlanFileProblem
{
    enum class Kind {
        NotJson,     // not JSON at all: detail what the reader met
        NotAnObject, // the file or a program is not an object
        Format,      // "format" is not this program's
        Version,     // a version this program does not read
        Missing,     // a field that must be there is not
        Unknown,     // a field this program does not know
        Type,        // a value of the wrong type: detail the type wanted
        Range,       // a value outside what the field takes: detail the values allowed
        Duplicate,   // a number or logger position an earlier program has
        NoPrograms,  // a plan has at least one program
    };
    Kind kind = Kind::NotJson;
    int line = 0;  // 1-based line of the value (or of the object missing a field)
    QString field; // e.g. "programs[2].symbol_rate"; empty for the whole file
    // The own message that words the detail (the type wanted, the values allowed, what the
    // reader met), and its arguments (for Format, Version, Duplicate the arguments alone).
    const char *detailKey = nullptr;
    QStringList detailArgs;
};

struct PlanFileRead
{
    std::optional<PlanFile> plan;
    PlanFileProblem problem; // when !plan
};

PlanFileRead read_plan_file(const QByteArray &bytes);

// The problem in words in the language, with its line and field.
QString plan_file_problem_text(const PlanFileProblem &problem, Language language);

// ---- the plan tables, for export and import. Every failure is a DbError.

// The plans of the database, in the order of the plan list.
QStringList plan_names(Database &db);
// The plan of that name (letter case ignored): its name as kept, its configuration and its
// programs in table order. nullopt when there is no such plan.
std::optional<PlanFile> load_plan(Database &db, const QString &name);
// Writes the plan in one transaction: its gruppo, configurazione and programmi records as the
// file holds them. A plan of the same name (letter case ignored) is deleted first when replace
// is set; without it such a plan makes this return false and write nothing.
bool store_plan(Database &db, const PlanFile &plan, bool replace);

} // namespace zt7
