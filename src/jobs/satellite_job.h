#pragma once
// The satellite window's exchanges with the instrument, without the window: reading the
// instrument's table (the 20 names, then the whole S-record table), writing a stored satellite
// into a slot and clearing a slot, each followed by the read-back the window does. The window
// and the command-line program both run these, so both send the same commands.

#include <QString>
#include <QStringList>

namespace zt7 {

class Modulo1;

// The instrument's table as last read: the names of its slots and its whole S-record text.
// Empty, and read false, after a reading whose answer did not arrive: nothing of an answer that
// belongs to some other command may be shown or used.
struct SatelliteTable
{
    QStringList names;
    QString master;
    bool read = false;
};

// "ASLNAME?", then the table: when `written` is a slot block just sent, the table is patched with
// it where it stands; otherwise (or when the block does not fit where it should) it is read
// again with "MASTERCOPY 6?". False, with the table emptied, when an answer did not arrive.
bool read_satellite_table(Modulo1 &link, SatelliteTable &table, const QString &written = QString());

// Sends a slot block; true when the instrument took it (an answer without "ERROR").
bool send_satellite_block(Modulo1 &link, const QString &block);

// A stored satellite written into a slot: its block (the slot's header line, CR, dati), its
// name, then the table read back. A block refused or lost sends no name, and the table is read
// again whole. True when the block was taken; table.read tells whether the table was read back.
bool write_satellite_slot(Modulo1 &link, SatelliteTable &table, int slot, const QString &nome,
                          const QString &dati);

// A slot cleared: "ASLDEL", the empty block, then the table read back (again whole when the
// block was refused or lost). True when the block was taken; table.read as above.
bool clear_satellite_slot(Modulo1 &link, SatelliteTable &table, int slot);

} // namespace zt7
