#include "plans/plan_transfer.h"

#include "instrument/commands.h"
#include "instrument/diseqc_commands.h"
#include "link/formats.h"

namespace zt7 {

int program_oscillator(const ProgramRecord &program)
{
    return program.loc_osc0 >= 0 && program.loc_osc0 <= 3 ? program.loc_osc0 : 0;
}

QStringList program_transfer_commands(const ProgramRecord &p, const QString &oscillatorText)
{
    QStringList out;
    out << cmd::program(text_value(p.pg_num));
    if (p.loc_osc) {
        out << cmd::locosc_select(0) << cmd::freq_first_if(text_value(p.frequenza));
    } else {
        const int n = program_oscillator(p) + 1;
        out << cmd::locosc_set(n, text_value(oscillatorText)) << cmd::locosc_select(n)
            << cmd::freq_with_oscillator(text_value(p.frequenza));
    }
    if (p.sat_ad == 1)
        out << cmd::marker(true) << cmd::symbrateqpsk(text_value(p.qpsk_symbolrate));
    else
        out << cmd::marker(false);
    out << diseqc_command(p.diseqc_cmd);
    if (p.lnb_volt == 0) {
        out << cmd::lnb(false);
    } else {
        out << cmd::lnb(true);
        if (p.lnb_volt == 1)
            out << cmd::lnvolt(13);
        else if (p.lnb_volt == 2)
            out << cmd::lnvolt(18);
    }
    out << cmd::tone22k(p.K22) << cmd::store();
    // The instrument is left with the supply and the tone off.
    if (p.lnb_volt != 0)
        out << cmd::lnb(false);
    if (p.K22 == 1)
        out << cmd::tone22k(0);
    const QString position = trim_spaces(p.logger_pos);
    if (p.logger_state != 0 && !position.isEmpty())
        out << cmd::dataprogram(text_value(position), text_value(p.pg_num), p.logger_state);
    return out;
}

} // namespace zt7
