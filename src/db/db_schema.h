#pragma once

// The tables of the program's database: their fields, field types and the values a record
// takes for the fields it was not given. The engine checks every table and field name against
// this list before it goes into a query text, creates a missing database from it and checks an
// existing one against it.

#include "db/db_target.h"

#include <QLatin1String>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <span>

namespace zt7 {

// The names of the tables and of their fields, written once here: the schema below, the plan
// tables and the program record (src/plans/program_record.h) all use these.
namespace table {
inline constexpr QLatin1String gruppo{"gruppo"};
inline constexpr QLatin1String configurazione{"configurazione"};
inline constexpr QLatin1String programmi{"programmi"};
inline constexpr QLatin1String asl{"asl"};
} // namespace table

namespace field {
// Every table: the plan name (gruppo, configurazione, programmi) or the satellite name (asl).
inline constexpr QLatin1String nome{"nome"};
// configurazione: the plan's four local oscillators, MHz.
inline constexpr QLatin1String loc_osc1{"loc_osc1"};
inline constexpr QLatin1String loc_osc2{"loc_osc2"};
inline constexpr QLatin1String loc_osc3{"loc_osc3"};
inline constexpr QLatin1String loc_osc4{"loc_osc4"};
// programmi.
inline constexpr QLatin1String pg_num{"pg_num"};
inline constexpr QLatin1String frequenza{"frequenza"};
inline constexpr QLatin1String loc_osc{"loc_osc"};
inline constexpr QLatin1String loc_osc0{"loc_osc0"};
inline constexpr QLatin1String sat_ad{"sat_ad"};
inline constexpr QLatin1String qpsk_symbolrate{"qpsk_symbolrate"};
inline constexpr QLatin1String satchbw{"satchbw"};
inline constexpr QLatin1String lnb_volt{"lnb_volt"};
inline constexpr QLatin1String K22{"K22"};
inline constexpr QLatin1String diseqc_cmd{"diseqc_cmd"};
inline constexpr QLatin1String diseqc_cmd2{"diseqc_cmd2"};
inline constexpr QLatin1String logger_pos{"logger_pos"};
inline constexpr QLatin1String logger_state{"logger_state"};
inline constexpr QLatin1String monitor_state{"monitor_state"};
inline constexpr QLatin1String lev_min{"lev_min"};
inline constexpr QLatin1String lev_max{"lev_max"};
inline constexpr QLatin1String noise_min{"noise_min"};
inline constexpr QLatin1String noise_max{"noise_max"};
inline constexpr QLatin1String chber_min{"chber_min"};
inline constexpr QLatin1String chber_max{"chber_max"};
inline constexpr QLatin1String mer_min{"mer_min"};
inline constexpr QLatin1String mer_max{"mer_max"};
// asl: the satellite's S-record block.
inline constexpr QLatin1String dati{"dati"};
} // namespace field

// The database file in app_path.
inline constexpr char databaseFileName[] = "QEVZT7_03.db";

// The name of the plan a new database starts with (its gruppo, configurazione and programmi
// records).
inline constexpr char starterPlanName[] = "DEFAULT";

// The schema version this program reads and writes, kept in the one record of the table
// zt7_schema. A database without that table is of the program's first version (tables without
// row versions); it is brought to this one in place.
inline constexpr int schemaVersion = 1;
inline constexpr QLatin1String versionTable{"zt7_schema"};
inline constexpr QLatin1String versionField{"version"};
// Beside the fields of each table: its key (the order records were added in; SQLite's rowid on
// the file) and the row version each save raises.
inline constexpr QLatin1String keyColumn{"id"};
inline constexpr QLatin1String rowVersionColumn{"row_version"};

enum class FieldType {
    Text,    // TEXT
    Integer, // whole number, INTEGER
    Real,    // number, REAL
    Boolean, // INTEGER, true stored as 1
};

struct FieldSchema
{
    const char *name;
    FieldType type;
    const char *defaultValue; // written as the column's SQL DEFAULT; "1"/"0" for booleans
};

struct TableSchema
{
    const char *name;
    std::span<const FieldSchema> fields;
};

// gruppo, configurazione, programmi, asl.
std::span<const TableSchema> schema_tables();

// Lookups ignore letter case, as field names always have in this program's tables; the
// entries carry the canonical spelling to use in a query. nullptr when unknown.
const TableSchema *find_table(QStringView name);
const FieldSchema *find_field(const TableSchema &table, QStringView name);

// The field's default as the value a read returns.
QVariant default_value(const FieldSchema &field);

// The value as it is stored in the field's column (QString, qlonglong or double; booleans
// as 0/1; a null value stays null). Sets *ok to false when the value does not convert, e.g.
// "abc" for a number.
QVariant to_storage(const FieldSchema &field, const QVariant &value, bool *ok);

// A stored value as the program reads it: QString, int, double or bool; null stays null.
QVariant from_storage(const FieldSchema &field, const QVariant &stored);

// CREATE TABLE statement with an auto-increment key (the keys of deleted records are never
// reused, so a set never meets a stranger under an old key), the fields with their DEFAULTs,
// and the row version. The same tables on both engines: texts are TEXT, whole numbers and
// booleans (as 0 and 1) INTEGER (64 bits), numbers REAL (double precision).
QString create_table_sql(const TableSchema &table, DbEngine engine = DbEngine::File);

// The column type of a field on the engine, as the engine spells it in CREATE TABLE.
QString column_type(FieldType type, DbEngine engine);

} // namespace zt7
