/*
 * Converts between untyped database fields and the typed plan structures. The reading templates
 * accept any source with field() and table(), either a RecordSet on its current record or a
 * StoredRecord wrapped in StoredSource, so both routes apply the same checks. A missing or
 * non-numeric value throws DbError instead of becoming a default. Writing goes the other way
 * through setField(), and the list index mappings at the end do not touch the database.
 */
#include "plans/program_record.h"

#include "db/dbengine.h"

namespace zt7 {

namespace {

// A record read as one (StoredRecord), with the reads of a record set's current record.
struct StoredSource
{
    // Both members are references, so this wrapper must not outlive the record it reads.
    const StoredRecord &record;
    const TableSchema &schema;

    QVariant field(QLatin1String name) const
    {
        const FieldSchema *f = find_field(schema, QString(name));
        if (!f)
            throw DbError(QStringLiteral("The table '%1' has no field '%2'.").arg(table(), QString(name)));
        // The values are taken to be in schema order, so the distance from the first field is the
        // index: the third field reads value 2. An index past the values gives an invalid
        // QVariant, which valueOf() refuses.
        return record.values.value(qsizetype(f - schema.fields.data()));
    }
    QString table() const { return QLatin1String(schema.name); }
};

const TableSchema &schemaOf(QLatin1String name)
{
    const TableSchema *t = find_table(QString(name));
    // The function returns a reference and cannot express "none", so an unknown name has to throw.
    if (!t)
        throw DbError(QStringLiteral("The database has no table '%1'.").arg(QString(name)));
    return *t;
}

template <typename Source> QVariant valueOf(const Source &set, QLatin1String name)
{
    const QVariant v = set.field(name);
    // An invalid variant holds nothing, a null one has a type but no value. Either would otherwise
    // convert quietly to an empty text or 0.
    if (!v.isValid() || v.isNull()) {
        throw DbError(
            QStringLiteral("The field '%1' of the table '%2' has no value.").arg(name, set.table()));
    }
    return v;
}

template <typename Source> double numberOf(const Source &set, QLatin1String name)
{
    const QVariant v = valueOf(set, name);
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) {
        throw DbError(
            QStringLiteral("The field '%1' of the table '%2' holds no number.").arg(name, set.table()));
    }
    return d;
}

template <typename Source> ProgramRecord programFrom(const Source &p)
{
    // An empty text is still a value and passes; only a missing one throws.
    const auto text = [&](QLatin1String name) { return valueOf(p, name).toString(); };
    // The conversion to int cuts off any fraction: 2.7 is read as 2.
    const auto whole = [&](QLatin1String name) { return int(numberOf(p, name)); };
    ProgramRecord r;
    r.nome = text(field::nome);
    r.pg_num = text(field::pg_num);
    r.frequenza = text(field::frequenza);
    // Any number but 0 means true, so 1 and -1 read alike.
    r.loc_osc = numberOf(p, field::loc_osc) != 0;
    r.loc_osc0 = whole(field::loc_osc0);
    r.sat_ad = whole(field::sat_ad);
    r.qpsk_symbolrate = text(field::qpsk_symbolrate);
    r.satchbw = numberOf(p, field::satchbw);
    r.lnb_volt = whole(field::lnb_volt);
    r.K22 = whole(field::K22);
    r.diseqc_cmd = whole(field::diseqc_cmd);
    r.diseqc_cmd2 = whole(field::diseqc_cmd2);
    r.logger_pos = text(field::logger_pos);
    r.logger_state = whole(field::logger_state);
    r.monitor_state = numberOf(p, field::monitor_state);
    r.lev_min = text(field::lev_min);
    r.lev_max = text(field::lev_max);
    r.noise_min = text(field::noise_min);
    r.noise_max = text(field::noise_max);
    r.chber_min = text(field::chber_min);
    r.chber_max = text(field::chber_max);
    r.mer_min = text(field::mer_min);
    r.mer_max = text(field::mer_max);
    return r;
}

template <typename Source> PlanConfig configFrom(const Source &c)
{
    PlanConfig r;
    r.nome = valueOf(c, field::nome).toString();
    // Index k pairs with the field numbered k + 1, so loc_osc[0] comes from loc_osc1;
    // write_config() uses the same pairing.
    for (int k = 0; k < 4; ++k)
        r.loc_osc[size_t(k)] = numberOf(c, oscillator_field(k));
    return r;
}

} // namespace

QString read_text(const RecordSet &set, QLatin1String name)
{
    // The single-field reads share their helpers with the whole-record reads, so a field is
    // accepted or refused alike on both routes.
    return valueOf(set, name).toString();
}

int read_int(const RecordSet &set, QLatin1String name)
{
    return int(numberOf(set, name));
}

double read_number(const RecordSet &set, QLatin1String name)
{
    return numberOf(set, name);
}

bool read_flag(const RecordSet &set, QLatin1String name)
{
    return numberOf(set, name) != 0;
}

ProgramRecord read_program(const RecordSet &p)
{
    return programFrom(p);
}

PlanConfig read_config(const RecordSet &c)
{
    return configFrom(c);
}

ProgramRecord program_of(const StoredRecord &record)
{
    // The temporary wrapper lasts until the call has returned, and the result holds its own
    // values. The record must come from programmi, since this schema decides which value belongs
    // to which field.
    return programFrom(StoredSource{record, schemaOf(table::programmi)});
}

PlanConfig config_of(const StoredRecord &record)
{
    return configFrom(StoredSource{record, schemaOf(table::configurazione)});
}

void write_program(RecordSet &p, const ProgramRecord &r)
{
    // The list matches programFrom() field for field. A field added to one must be added to the
    // other, or it is lost when a record is read and written back.
    p.setField(field::nome, r.nome);
    p.setField(field::pg_num, r.pg_num);
    p.setField(field::frequenza, r.frequenza);
    p.setField(field::loc_osc, r.loc_osc);
    p.setField(field::loc_osc0, r.loc_osc0);
    p.setField(field::sat_ad, r.sat_ad);
    p.setField(field::qpsk_symbolrate, r.qpsk_symbolrate);
    p.setField(field::satchbw, r.satchbw);
    p.setField(field::lnb_volt, r.lnb_volt);
    p.setField(field::K22, r.K22);
    p.setField(field::diseqc_cmd, r.diseqc_cmd);
    p.setField(field::diseqc_cmd2, r.diseqc_cmd2);
    p.setField(field::logger_pos, r.logger_pos);
    p.setField(field::logger_state, r.logger_state);
    p.setField(field::monitor_state, r.monitor_state);
    p.setField(field::lev_min, r.lev_min);
    p.setField(field::lev_max, r.lev_max);
    p.setField(field::noise_min, r.noise_min);
    p.setField(field::noise_max, r.noise_max);
    p.setField(field::chber_min, r.chber_min);
    p.setField(field::chber_max, r.chber_max);
    p.setField(field::mer_min, r.mer_min);
    p.setField(field::mer_max, r.mer_max);
}

void write_config(RecordSet &c, const PlanConfig &r)
{
    // The name is written too, so a PlanConfig carrying another plan's name would move the record
    // to that plan.
    c.setField(field::nome, r.nome);
    for (int k = 0; k < 4; ++k)
        c.setField(oscillator_field(k), r.loc_osc[size_t(k)]);
}

QLatin1String oscillator_field(int k)
{
    // The default case throws, so the callers need no range check of their own before using the
    // name.
    switch (k) {
    case 0:
        return field::loc_osc1;
    case 1:
        return field::loc_osc2;
    case 2:
        return field::loc_osc3;
    case 3:
        return field::loc_osc4;
    default:
        throw DbError(QStringLiteral("There is no local oscillator %1 in a plan (0 to 3).").arg(k));
    }
}

int setup_tone_index(int k22)
{
    return k22 == 0 || k22 == 1 ? k22 : -1;
}

int k22_of_setup_index(int index)
{
    // Index and value are equal for 0 and 1, so the same range check serves both directions.
    return setup_tone_index(index);
}

int realtime_tone_index(int k22)
{
    // The order is reversed here: K22 = 1 gives index 0, K22 = 0 gives index 1, and 2 gives -1.
    return k22 == 1 ? 0 : k22 == 0 ? 1 : -1;
}

int k22_of_realtime_index(int index)
{
    // Swapping 0 and 1 twice gives the start again, so the mapping is its own inverse.
    return realtime_tone_index(index);
}

int lnb_index(int lnb_volt)
{
    return lnb_volt >= 0 && lnb_volt <= 2 ? lnb_volt : -1;
}

int lnb_volt_of_index(int index)
{
    // A result of -1 means no entry was chosen and is not a supply setting to store.
    return lnb_index(index);
}

} // namespace zt7
