/*
 * Copies plans and satellite records from one database into another. copy_plans reads the tables
 * it needs from the source into memory, settles which plans are meant, and then opens a
 * transaction on the target, in which it writes plan by plan and the satellites last. A refusal
 * leaves by a DbError thrown before the commit at the end, so the report reaches the caller only
 * for a copy that was committed. The helpers find values by field name through the schema and hold
 * the one rule for equal names.
 */
#include "db/db_copy.h"

#include "db/db_schema.h"

#include <algorithm>
#include <vector>

namespace zt7 {

namespace {

const QString nome = QLatin1String(field::nome);

struct Table
{
    QString name;
    const TableSchema *schema;
    std::vector<StoredRecord> records;

    QVariant value(const StoredRecord &r, QLatin1String fieldName) const
    {
        const FieldSchema *f = find_field(*schema, QString(fieldName));
        // Values lie in a record in the schema's field order, so the distance of f from the first
        // field is the index: 0 for the name, 1 for dati in the satellite table. fieldName must be
        // a field of this table's schema.
        return r.values.value(qsizetype(f - schema->fields.data()));
    }
    QString nameOf(const StoredRecord &r) const { return value(r, field::nome).toString(); }
};

Table readTable(Database &db, QLatin1String name)
{
    return Table{QString(name), find_table(QString(name)), db.readRecords(QString(name))};
}

// Plans, configurations and programs are all matched by this test, so "Nord" and "NORD" are one
// plan throughout the copy.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void deleteAll(RecordSet set)
{
    for (set.moveFirst(); !set.eof(); set.moveNext())
        set.deleteCurrent();
}

// A record of the source written as a new record of the target, field for field.
void append(RecordSet &set, const Table &table, const StoredRecord &record)
{
    set.addNew();
    // Going by the schema's fields leaves out the id and the row version, which belong to the
    // source's rows.
    for (qsizetype i = 0; i < qsizetype(table.schema->fields.size()); ++i)
        set.setField(QLatin1String(table.schema->fields[size_t(i)].name), record.values.value(i));
    set.update();
}

} // namespace

CopyReport copy_plans(Database &from, Database &to, const CopyRequest &request)
{
    // satellites stays unfilled, its schema pointer unset, when the request leaves the satellites
    // out; the block that uses it tests the same flag.
    Table plans, configs, programs, satellites;
    {
        // Holds the source still over all the reads; without it a program saved between two of
        // them could be copied without its plan. The braces end it before the target is touched.
        const ReadSnapshot moment(from);
        plans = readTable(from, table::gruppo);
        configs = readTable(from, table::configurazione);
        programs = readTable(from, table::programmi);
        if (request.satellites)
            satellites = readTable(from, table::asl);
    }

    // The plans to copy, each once, in the source's order.
    QStringList chosen;
    for (const StoredRecord &r : plans.records) {
        const QString name = plans.nameOf(r);
        const bool wanted =
            request.plans.isEmpty() || std::any_of(request.plans.begin(), request.plans.end(),
                                                   [&](const QString &p) { return sameName(p, name); });
        if (wanted &&
            !std::any_of(chosen.begin(), chosen.end(), [&](const QString &c) { return sameName(c, name); }))
            chosen << name;
    }
    // Checked before the target's transaction starts, so a mistyped name costs no write. An empty
    // request has nothing to check.
    for (const QString &asked : request.plans) {
        if (!std::any_of(chosen.begin(), chosen.end(), [&](const QString &c) { return sameName(c, asked); }))
            throw DbError(QStringLiteral("The source database %1 has no plan %2: nothing was copied.")
                              .arg(from.target().shown(), asked));
    }

    CopyReport report;
    Transaction scope(to);
    for (const QString &plan : chosen) {
        if (!to.readRecords(table::gruppo, nome, plan).empty()) {
            if (!request.replace) {
                throw DbError(
                    QStringLiteral("The target database %1 has a plan %2 already: nothing was copied "
                                   "(replace it to copy it anyway).")
                        .arg(to.target().shown(), plan),
                    DbError::Kind::Exists);
            }
            // Programs and configurations are tied to their plan by name alone, so those left
            // behind would mix with the copied ones.
            deleteAll(to.openFiltered(table::gruppo, nome, plan));
            deleteAll(to.openFiltered(table::configurazione, nome, plan));
            deleteAll(to.openFiltered(table::programmi, nome, plan));
            report.replaced << plan;
        }
        // The name is this table's one field, so there is no record to append; it is written as
        // the source's plan list spells it.
        RecordSet list = to.openTable(table::gruppo);
        list.addNew();
        list.setField(nome, plan);
        list.update();
        RecordSet configSet = to.openFiltered(table::configurazione, nome, plan);
        for (const StoredRecord &r : configs.records) {
            if (sameName(configs.nameOf(r), plan)) {
                append(configSet, configs, r);
                ++report.configurations;
            }
        }
        RecordSet programSet = to.openFiltered(table::programmi, nome, plan);
        for (const StoredRecord &r : programs.records) {
            if (sameName(programs.nameOf(r), plan)) {
                append(programSet, programs, r);
                ++report.programs;
            }
        }
        report.plans << plan;
    }

    if (request.satellites) {
        const auto data = [&](const StoredRecord &r) { return satellites.value(r, field::dati); };
        for (const StoredRecord &r : satellites.records) {
            const QString name = satellites.nameOf(r);
            RecordSet there = to.openFiltered(table::asl, nome, name);
            if (there.recordCount() == 0) {
                append(there, satellites, r);
                ++report.satellites;
                continue;
            }
            // Equal data is counted and not written, even when replacing was asked for.
            if (there.field(QString(field::dati)) == data(r)) {
                ++report.satellitesAlready;
                continue;
            }
            if (!request.replace) {
                throw DbError(
                    QStringLiteral("The target database %1 has a satellite %2 already, with other data: "
                                   "nothing was copied (replace it to copy it anyway).")
                        .arg(to.target().shown(), name),
                    DbError::Kind::Exists);
            }
            there.edit();
            // The name is written too, so the satellite takes the source's letter case.
            there.setField(nome, name);
            there.setField(QString(field::dati), data(r));
            there.update();
            ++report.satellites;
        }
    }
    scope.commit();
    return report;
}

} // namespace zt7
