#include "jobs/satellite_job.h"

#include "instrument/commands.h"
#include "instrument/replies.h"
#include "jobs/asl_rules.h"
#include "link/modulo1.h"

#include <optional>

namespace zt7 {

namespace {

bool sent(Modulo1 &link, const QString &command)
{
    link.cmd_text = command;
    link.send_command();
    return link.last_exchange_done();
}

bool unread(SatelliteTable &table)
{
    table = SatelliteTable{};
    return false;
}

} // namespace

bool read_satellite_table(Modulo1 &link, SatelliteTable &table, const QString &written)
{
    if (!sent(link, cmd::aslname_query()))
        return unread(table);
    table.names = satellite_names(link.reply_text);
    if (!written.isEmpty()) {
        if (const std::optional<QString> patched = patch_asl_master(table.master, written)) {
            table.master = *patched;
            table.read = true;
            return true;
        }
        // The slot's block is not where it should be, or has another length: patching would
        // splice it into its neighbours, so the table is read again.
    }
    if (!sent(link, cmd::mastercopy_query()))
        return unread(table);
    table.master = link.reply_text;
    table.read = true;
    return true;
}

bool send_satellite_block(Modulo1 &link, const QString &block)
{
    link.cmd_text = block;
    link.send_raw();
    return link.last_exchange_done() && !link.reply_text.contains(QLatin1String("ERROR"));
}

bool write_satellite_slot(Modulo1 &link, SatelliteTable &table, int slot, const QString &nome,
                          const QString &dati)
{
    const QString block = make_asl_record(slot) + QLatin1Char('\r') + dati;
    if (!send_satellite_block(link, block)) {
        // Refused or lost: the slot holds whatever the instrument kept, so read it back.
        read_satellite_table(link, table);
        return false;
    }
    sent(link, cmd::aslname_saved(slot, nome));
    read_satellite_table(link, table, block);
    return true;
}

bool clear_satellite_slot(Modulo1 &link, SatelliteTable &table, int slot)
{
    sent(link, cmd::asldel(slot));
    const QString block = make_asl_record(slot) + QLatin1Char('\r') + asl_empty_block();
    if (!send_satellite_block(link, block)) {
        read_satellite_table(link, table);
        return false;
    }
    read_satellite_table(link, table, block);
    return true;
}

} // namespace zt7
