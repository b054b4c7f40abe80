/*
 * Turns program records into instrument commands and sends them over the link one at a time.
 * program_transfer_commands() only builds the list for one program; run_plan_transfer() sends the
 * preparation and the general settings, then each program's list in turn. Each exchange is checked
 * before the next command goes, and the first that fails ends the run. The result then tells the
 * stage reached and the programs completed, but commands already sent are not undone.
 */
#include "plans/plan_transfer.h"

#include "instrument/commands.h"
#include "instrument/diseqc_commands.h"
#include "instrument/replies.h"
#include "link/formats.h"
#include "link/modulo1.h"

namespace zt7 {

int program_oscillator(const ProgramRecord &program)
{
    return program.loc_osc0 >= 0 && program.loc_osc0 <= 3 ? program.loc_osc0 : 0;
}

QString oscillator_text(const PlanConfig &plan, int k)
{
    return k >= 0 && k < 4 ? plain_number(plan.loc_osc[size_t(k)]) : QString();
}

QStringList program_transfer_commands(const ProgramRecord &p, const QString &oscillatorText)
{
    QStringList out;
    out << cmd::program(text_value(p.pg_num));
    if (p.loc_osc) {
        out << cmd::locosc_select(0) << cmd::freq_first_if(text_value(p.frequenza));
    } else {
        // Stored oscillators count from 0, the commands from 1, with 0 selected for first IF:
        // loc_osc0 = 2 sets and selects oscillator 3 before the frequency is sent.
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
        // The supply is switched on before its voltage is chosen: lnb_volt = 2 sends lnb(true),
        // then lnvolt(18).
        out << cmd::lnb(true);
        if (p.lnb_volt == 1)
            out << cmd::lnvolt(13);
        else if (p.lnb_volt == 2)
            out << cmd::lnvolt(18);
    }
    // Must come after all the settings and before the switching off below, or the program would be
    // stored with supply and tone off.
    out << cmd::tone22k(p.K22) << cmd::store();
    // The instrument is left with the supply and the tone off.
    if (p.lnb_volt != 0)
        out << cmd::lnb(false);
    if (p.K22 == 1)
        out << cmd::tone22k(0);
    // Trimmed before the test, so a position of blanks only counts as none.
    const QString position = trim_spaces(p.logger_pos);
    if (p.logger_state != 0 && !position.isEmpty())
        out << cmd::dataprogram(text_value(position), text_value(p.pg_num), p.logger_state);
    return out;
}

PlanTransferResult run_plan_transfer(Modulo1 &link, TransferMode mode, const PlanTransferInput &input,
                                     const std::function<QString(const ProgramRecord &)> &oscillatorFor,
                                     const std::function<void(int written, int total)> &afterProgram)
{
    PlanTransferResult result;
    // Sends one command; false when it did not take place (the link is down or was lost).
    const auto sent = [&](const QString &command) {
        // Command and reply pass through members of the link, so a reply must be taken from
        // reply_text before the next command is sent.
        link.cmd_text = command;
        link.send_command();
        return link.last_exchange_done();
    };
    // Fills in the shared result, so programsWritten and tableCut keep what was recorded before
    // the loss.
    const auto lost = [&](TransferEnd end, const QString &program = QString()) {
        result.end = end;
        result.program = program;
        return result;
    };

    // Doubles as the test of the link: a failure here means the instrument has received no change.
    if (!sent(cmd::measure()))
        return lost(TransferEnd::NothingSent);
    if (mode == TransferMode::DisableAll) {
        if (!sent(cmd::dataprogram_query()))
            return lost(TransferEnd::LostPreparing);
        // The logger table of this exchange, read in memory line by line at its character places,
        // no further than the instrument's positions.
        const LoggerTable table = read_logger_table(link.reply_text);
        result.tableCut = table.rest_ignored;
        // If the link is lost in this loop, the entries already handled stay disabled, and the end
        // is still LostPreparing.
        for (const LoggerEntry &e : table.active) {
            if (!sent(cmd::dataprogram_disable(e.position, e.program)))
                return lost(TransferEnd::LostPreparing);
        }
    } else if (mode == TransferMode::Replace) {
        // The || stops at the first failure: the logger table is not cleared when the deletion did
        // not take place.
        if (!sent(cmd::delete_all_programs()) || !sent(cmd::dataprogram_clear()))
            return lost(TransferEnd::LostPreparing);
    }
    if (!sent(cmd::chbw(input.chbw)) || !sent(cmd::unit(input.level_unit)))
        return lost(TransferEnd::LostPreparing);

    const int total = int(input.programs.size());
    for (const ProgramRecord &p : input.programs) {
        // Asked once per program, before its first command; a first-IF program gets an empty text
        // that is not read.
        const QString oscillator = p.loc_osc ? QString() : oscillatorFor(p);
        for (const QString &command : program_transfer_commands(p, oscillator)) {
            if (!sent(command))
                return lost(TransferEnd::LostAt, trim_spaces(p.pg_num));
        }
        // Counted only after the program's last command, so a link lost within the third program
        // reports 2 written.
        ++result.programsWritten;
        if (afterProgram)
            afterProgram(result.programsWritten, total);
    }
    return result;
}

const char *transfer_end_message(TransferEnd end)
{
    // Done leaves the switch for the empty text at the end. The results are string literals, so
    // callers may keep the pointers.
    switch (end) {
    case TransferEnd::Done:
        break;
    case TransferEnd::NothingSent:
        return "ps_transfer_nothing_sent";
    case TransferEnd::LostPreparing:
        return "ps_transfer_lost_preparing";
    case TransferEnd::LostAt:
        return "ps_transfer_lost_at";
    }
    return "";
}

} // namespace zt7
