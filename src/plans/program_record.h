#pragma once

// The program record: a program of a plan (table programmi) and a plan's configuration (table
// configurazione) as typed values, read from and written to the current record of a set, with
// the field names of db_schema.h. Also the mappings between the stored tone and LNB values and
// the entries of the windows' lists, which do not list them in the same order.

#include "db/db_schema.h"

#include <QString>

#include <array>

namespace zt7 {

class RecordSet;
struct StoredRecord;

// One programmi record, field by field (see the table in db_schema.cpp for the defaults).
struct ProgramRecord
{
    QString nome;
    QString pg_num;      // three digits, "000" to "099"
    QString frequenza;   // as entered, MHz
    bool loc_osc = true; // true: a first-IF frequency, no oscillator
    int loc_osc0 = 0;    // which of the plan's oscillators, 0 to 3
    int sat_ad = 0;      // 1 digital (QPSK), 0 analog
    QString qpsk_symbolrate;
    double satchbw = 36;
    int lnb_volt = 0; // 0 off, 1 13 V, 2 18 V
    int K22 = 0;      // 0 off, 1 on
    int diseqc_cmd = 73;
    int diseqc_cmd2 = 73;
    QString logger_pos;
    int logger_state = 0;
    double monitor_state = 1;
    QString lev_min, lev_max, noise_min, noise_max, chber_min, chber_max, mer_min, mer_max;

    friend bool operator==(const ProgramRecord &, const ProgramRecord &) = default;
};

// One configurazione record.
struct PlanConfig
{
    QString nome;
    std::array<double, 4> loc_osc{10000, 10000, 10000, 10000}; // loc_osc1 .. loc_osc4, MHz

    friend bool operator==(const PlanConfig &, const PlanConfig &) = default;
};

// Typed reads of one field of the current record. A field without a value, or a value that is
// not of the kind asked, throws DbError, as a record that cannot be read does.
QString read_text(const RecordSet &set, QLatin1String name);
int read_int(const RecordSet &set, QLatin1String name);
double read_number(const RecordSet &set, QLatin1String name);
bool read_flag(const RecordSet &set, QLatin1String name);

// The whole current record. Throws DbError at the first field that cannot be read.
ProgramRecord read_program(const RecordSet &programs);
PlanConfig read_config(const RecordSet &config);

// The same, from a record read as one (Database::readRecords()) of programmi / configurazione.
ProgramRecord program_of(const StoredRecord &record);
PlanConfig config_of(const StoredRecord &record);

// Sets every field of a record opened with addNew() or edit(); update() then saves it.
void write_program(RecordSet &programs, const ProgramRecord &program);
void write_config(RecordSet &config, const PlanConfig &plan);

// loc_osc1 .. loc_osc4 for k = 0 .. 3; DbError for any other k.
QLatin1String oscillator_field(int k);

// K22 and the tone lists. The Plan Setup window lists "OFF", "ON" (index = K22); the Real Time
// window lists "ON", "OFF" (index 0 is on). -1 for a stored value that has no entry; the
// reverse mappings give -1 for an index that is no entry.
int setup_tone_index(int k22);
int k22_of_setup_index(int index);
int realtime_tone_index(int k22);
int k22_of_realtime_index(int index);

// lnb_volt and the LNB lists, "OFF", "13V", "18V" in both windows: the index is the value.
// -1 for a value or an index outside 0 to 2.
int lnb_index(int lnb_volt);
int lnb_volt_of_index(int index);

} // namespace zt7
