#include "plans/program_record.h"

#include "shell/dbengine.h"

namespace zt7 {

namespace {

QVariant valueOf(const RecordSet &set, QLatin1String name)
{
    const QVariant v = set.field(name);
    if (!v.isValid() || v.isNull()) {
        throw DbError(
            QStringLiteral("The field '%1' of the table '%2' has no value.").arg(name, set.table()));
    }
    return v;
}

double numberOf(const RecordSet &set, QLatin1String name)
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

} // namespace

QString read_text(const RecordSet &set, QLatin1String name)
{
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
    ProgramRecord r;
    r.nome = read_text(p, field::nome);
    r.pg_num = read_text(p, field::pg_num);
    r.frequenza = read_text(p, field::frequenza);
    r.loc_osc = read_flag(p, field::loc_osc);
    r.loc_osc0 = read_int(p, field::loc_osc0);
    r.sat_ad = read_int(p, field::sat_ad);
    r.qpsk_symbolrate = read_text(p, field::qpsk_symbolrate);
    r.satchbw = read_number(p, field::satchbw);
    r.lnb_volt = read_int(p, field::lnb_volt);
    r.K22 = read_int(p, field::K22);
    r.diseqc_cmd = read_int(p, field::diseqc_cmd);
    r.diseqc_cmd2 = read_int(p, field::diseqc_cmd2);
    r.logger_pos = read_text(p, field::logger_pos);
    r.logger_state = read_int(p, field::logger_state);
    r.monitor_state = read_number(p, field::monitor_state);
    r.lev_min = read_text(p, field::lev_min);
    r.lev_max = read_text(p, field::lev_max);
    r.noise_min = read_text(p, field::noise_min);
    r.noise_max = read_text(p, field::noise_max);
    r.chber_min = read_text(p, field::chber_min);
    r.chber_max = read_text(p, field::chber_max);
    r.mer_min = read_text(p, field::mer_min);
    r.mer_max = read_text(p, field::mer_max);
    return r;
}

PlanConfig read_config(const RecordSet &c)
{
    PlanConfig r;
    r.nome = read_text(c, field::nome);
    for (int k = 0; k < 4; ++k)
        r.loc_osc[size_t(k)] = read_number(c, oscillator_field(k));
    return r;
}

void write_program(RecordSet &p, const ProgramRecord &r)
{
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
    c.setField(field::nome, r.nome);
    for (int k = 0; k < 4; ++k)
        c.setField(oscillator_field(k), r.loc_osc[size_t(k)]);
}

QLatin1String oscillator_field(int k)
{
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
    return setup_tone_index(index);
}

int realtime_tone_index(int k22)
{
    return k22 == 1 ? 0 : k22 == 0 ? 1 : -1;
}

int k22_of_realtime_index(int index)
{
    return realtime_tone_index(index);
}

int lnb_index(int lnb_volt)
{
    return lnb_volt >= 0 && lnb_volt <= 2 ? lnb_volt : -1;
}

int lnb_volt_of_index(int index)
{
    return lnb_index(index);
}

} // namespace zt7
