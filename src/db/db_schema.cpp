/*
 * Describes the four tables of the plan database and converts values to and from the form they are
 * stored in. Constant arrays give each field's name, type and default as text: the lookups walk
 * them, create_table_sql turns them into column definitions for either engine, and default_value
 * sends the same default text through the conversions. to_storage and from_storage are the two
 * halves of a round trip in which a Boolean is kept as 0 or 1. A field added or moved here changes
 * both the tables created and the index at which a record's value is found.
 */
#include "db/db_schema.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace zt7 {

namespace {

using FT = FieldType;

// The defaults are the Plan Setup window's start values, so that a plan or program created
// with only its name shows sensible values everywhere.
constexpr std::array<FieldSchema, 1> gruppoFields{{
    {field::nome.data(), FT::Text, ""},
}};

// The default of a field that is not Text must be a bare number, because create_table_sql puts it
// into the statement without quotes.
constexpr std::array<FieldSchema, 5> configurazioneFields{{
    {field::nome.data(), FT::Text, ""},
    {field::loc_osc1.data(), FT::Real, "10000"},
    {field::loc_osc2.data(), FT::Real, "10000"},
    {field::loc_osc3.data(), FT::Real, "10000"},
    {field::loc_osc4.data(), FT::Real, "10000"},
}};

// The order counts as well as the content: db_copy.cpp uses a field's position here as its index
// in a record's values. Limits such as "1E-8" are Text fields, so they keep their spelling.
constexpr std::array<FieldSchema, 23> programmiFields{{
    {field::nome.data(), FT::Text, ""},
    {field::pg_num.data(), FT::Text, "000"},
    {field::frequenza.data(), FT::Text, "1000"},
    {field::loc_osc.data(), FT::Boolean, "1"},
    {field::loc_osc0.data(), FT::Integer, "0"},
    {field::sat_ad.data(), FT::Integer, "0"},
    {field::qpsk_symbolrate.data(), FT::Text, "27500"},
    {field::satchbw.data(), FT::Real, "36"},
    {field::lnb_volt.data(), FT::Integer, "0"},
    {field::K22.data(), FT::Integer, "0"},
    {field::diseqc_cmd.data(), FT::Integer, "73"},
    {field::diseqc_cmd2.data(), FT::Integer, "73"},
    {field::logger_pos.data(), FT::Text, ""},
    {field::logger_state.data(), FT::Integer, "0"},
    {field::monitor_state.data(), FT::Real, "1"},
    {field::lev_min.data(), FT::Text, "20"},
    {field::lev_max.data(), FT::Text, "130"},
    {field::noise_min.data(), FT::Text, "0"},
    {field::noise_max.data(), FT::Text, "99"},
    {field::chber_min.data(), FT::Text, "1E-8"},
    {field::chber_max.data(), FT::Text, "3E-2"},
    {field::mer_min.data(), FT::Text, "0"},
    {field::mer_max.data(), FT::Text, "30"},
}};

constexpr std::array<FieldSchema, 2> aslFields{{
    {field::nome.data(), FT::Text, ""},
    {field::dati.data(), FT::Text, ""},
}};

constexpr std::array<TableSchema, 4> tables{{
    {table::gruppo.data(), gruppoFields},
    {table::configurazione.data(), configurazioneFields},
    {table::programmi.data(), programmiFields},
    {table::asl.data(), aslFields},
}};

// Doubles each single quote, as an SQL text literal requires: a'b becomes 'a''b', and an empty
// default becomes ''.
QString quotedText(const QString &text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// Goes by the type held, since QVariant would also convert a text to a number. Bool is left out
// because to_storage handles it by itself.
bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

std::span<const TableSchema> schema_tables()
{
    return tables;
}

const TableSchema *find_table(QStringView name)
{
    for (const TableSchema &t : tables) {
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

// The pointer is into the table's own field array, so subtracting the array's start gives the
// field's index. Letter case is ignored; an unknown name gives nullptr.
const FieldSchema *find_field(const TableSchema &table, QStringView name)
{
    for (const FieldSchema &f : table.fields) {
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

// The default text takes the same way as a value typed in: "1" of a Boolean field is stored as 1
// and comes back as true, "36" of a Real field as 36.0.
QVariant default_value(const FieldSchema &field)
{
    bool ok = false;
    return from_storage(field, to_storage(field, QString::fromLatin1(field.defaultValue), &ok));
}

// A null value is accepted and stays null, with *ok true; a value the field cannot take also gives
// a null result, but with *ok false. A caller has to look at ok to tell the two apart.
QVariant to_storage(const FieldSchema &field, const QVariant &value, bool *ok)
{
    *ok = true;
    if (value.isNull())
        return QVariant();
    const bool isBool = value.typeId() == QMetaType::Bool;
    const bool isText = value.typeId() == QMetaType::QString;

    switch (field.type) {
    case FT::Text:
        if (isBool || isNumeric(value) || isText)
            return value.toString();
        break;
    case FT::Integer:
        if (isBool)
            return qlonglong(value.toBool() ? 1 : 0);
        // Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives
        // -3.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return qlonglong(std::llround(value.toDouble()));
        if (isNumeric(value))
            return value.toLongLong();
        if (isText) {
            const QString t = value.toString().trimmed();
            // Whole numbers are tried first because a double holds them exactly only up to 2^53.
            // "12.6" fails here and becomes 13 by way of the double; "abc" fails both and is
            // refused at the end.
            qlonglong n = t.toLongLong(ok);
            if (*ok)
                return n;
            const double d = t.toDouble(ok);
            if (*ok && std::isfinite(d))
                return qlonglong(std::llround(d));
        }
        break;
    case FT::Real:
        if (isBool)
            return value.toBool() ? 1.0 : 0.0;
        if (isNumeric(value))
            return value.toDouble();
        if (isText) {
            // QString reads numbers in the C locale: "12.5" is taken, "12,5" is refused.
            const double d = value.toString().trimmed().toDouble(ok);
            if (*ok)
                return d;
        }
        break;
    case FT::Boolean:
        if (isBool)
            return qlonglong(value.toBool() ? 1 : 0);
        if (isNumeric(value))
            return qlonglong(value.toDouble() != 0.0 ? 1 : 0);
        if (isText) {
            const QString t = value.toString().trimmed();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return qlonglong(1);
            if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return qlonglong(0);
            const double d = t.toDouble(ok);
            if (*ok)
                return qlonglong(d != 0.0 ? 1 : 0);
        }
        break;
    }
    *ok = false;
    return QVariant();
}

QVariant from_storage(const FieldSchema &field, const QVariant &stored)
{
    // Null is passed on, so that a column without a value is not mistaken for 0, false or an empty
    // text.
    if (stored.isNull())
        return QVariant();
    switch (field.type) {
    case FT::Text:
        return stored.toString();
    case FT::Integer:
        return stored.toInt();
    case FT::Real:
        return stored.toDouble();
    case FT::Boolean:
        return stored.toLongLong() != 0;
    }
    return stored;
}

// Boolean shares the integer column, since to_storage gives 0 or 1 for it.
QString column_type(FieldType type, DbEngine engine)
{
    const bool server = engine == DbEngine::Server;
    switch (type) {
    case FT::Text:
        return QStringLiteral("TEXT");
    case FT::Real:
        return server ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
    case FT::Integer:
    case FT::Boolean:
        break;
    }
    return server ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER");
}

QString create_table_sql(const TableSchema &table, DbEngine engine)
{
    // Quoted: the server keeps the spelling of a quoted name (K22), and every query quotes it.
    const auto quoted = [](const char *name) {
        return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
    };
    const bool server = engine == DbEngine::Server;
    // The id is numbered by the database and is not one of the schema's fields. With AUTOINCREMENT
    // the file engine does not give a deleted row's number to a new row.
    QStringList columns{server ? QStringLiteral("id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                               : QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT")};
    for (const FieldSchema &f : table.fields) {
        const QString def = QString::fromLatin1(f.defaultValue);
        const QString literal = f.type == FT::Text ? quotedText(def) : def;
        // One arg call with all three texts fills the places in a single pass, so a percent sign
        // in a default is not taken for a place. In a file, K22 becomes "K22" INTEGER DEFAULT 0.
        columns
            << QStringLiteral("%1 %2 DEFAULT %3").arg(quoted(f.name), column_type(f.type, engine), literal);
    }
    // Added outside the schema as well, so find_field does not know it and copy_plans does not
    // carry it over; a row inserted without it starts at 0.
    columns << QStringLiteral("%1 %2 NOT NULL DEFAULT 0")
                   .arg(QString(rowVersionColumn), column_type(FT::Integer, engine));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table.name), columns.join(QLatin1String(", ")));
}

} // namespace zt7
