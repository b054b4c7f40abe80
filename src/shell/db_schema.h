#pragma once

// The tables of the program's database: their fields, field types and the values a record
// takes for the fields it was not given. The engine checks every table and field name against
// this list before it goes into a query text, creates a missing database from it and checks an
// existing one against it.

#include <QString>
#include <QStringView>
#include <QVariant>

#include <span>

namespace zt7 {

// The database file in app_path.
inline constexpr char databaseFileName[] = "QEVZT7_03.db";

// The name of the plan a new database starts with (its gruppo, configurazione and programmi
// records).
inline constexpr char starterPlanName[] = "DEFAULT";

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
std::span<const TableSchema> schemaTables();

// Lookups ignore letter case, as field names always have in this program's tables; the
// entries carry the canonical spelling to use in a query. nullptr when unknown.
const TableSchema *findTable(QStringView name);
const FieldSchema *findField(const TableSchema &table, QStringView name);

// The field's default as the value a read returns.
QVariant defaultValue(const FieldSchema &field);

// The value as it is stored in the field's column (QString, qlonglong or double; booleans
// as 0/1; a null value stays null). Sets *ok to false when the value does not convert, e.g.
// "abc" for a number.
QVariant toStorage(const FieldSchema &field, const QVariant &value, bool *ok);

// A stored value as the program reads it: QString, int, double or bool; null stays null.
QVariant fromStorage(const FieldSchema &field, const QVariant &stored);

// CREATE TABLE statement with a hidden auto-increment key (rowids of deleted records are
// never reused, so a set never meets a stranger under an old rowid) and the DEFAULTs.
QString createTableSql(const TableSchema &table);

} // namespace zt7
