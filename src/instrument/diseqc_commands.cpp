/*
 * Supplies the DiSEqC entry texts as one fixed list and builds the command that names an entry by
 * number. The order of the list matters, because a text is known only by its position, counted
 * from 0.
 */
#include "instrument/diseqc_commands.h"

#include "link/formats.h"

namespace zt7 {

const QStringList &diseqc_command_texts()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid between
    // calls.
    static const QStringList texts = [] {
        QStringList t{"TONE BURST",    "DATA BURST",    "POWER ON",      "RESET",        "STANDBY",
                      "SW1 OFF l LO",  "SW1 ON h LO",   "SW2 OFF H",     "SW2 ON  V",    "SW3 OFF LNB 1",
                      "SW3 ON  LNB 2", "SW4 OFF LNB 3", "SW4 ON  LNB 4", "SW5 OFF",      "SW5 ON",
                      "SW6 OFF",       "SW6 ON",        "SW7 OFF",       "SW7 ON",       "SW8 OFF",
                      "SW8 ON",        "l LO",          "V Pol",         "Sat Po A",     "SW Opt A",
                      "h LO",          "H Pol",         "Sat Po B",      "SW Opt B",     "Sel SW1 in A",
                      "Sel SW2 in A",  "Sel SW3 in A",  "Sel SW4 in A",  "Sel SW1 in B", "Sel SW2 in B",
                      "Sel SW3 in B",  "Sel SW4 in B"};
        // Positions 1-4, polarisation V/H, low/high band: the block appears twice in the
        // instrument's table (37-52 and 53-68), as two sets of entries.
        QStringList positions;
        // Band changes fastest, then polarisation, then position: "Po 3-H-l LO" is 37 + 8 + 2 =
        // 47, and 63 in the second set.
        for (int po = 1; po <= 4; ++po)
            for (const char *pol : {"V", "H"})
                for (const char *band : {"l", "h"})
                    positions << QStringLiteral("Po %1-%2-%3 LO")
                                     .arg(po)
                                     .arg(QLatin1String(pol), QLatin1String(band));
        t << positions << positions;
        // These follow the second set, so "USER 1" is 69 and "NONE" 73.
        t << "USER 1"
          << "USER 2"
          << "USER 3"
          << "USER 4"
          << "NONE";
        return t;
    }();
    return texts;
}

QString diseqc_command(int index)
{
    // Pads to two digits: 5 gives "DISEQC 05".
    return QStringLiteral("DISEQC") + format_pattern(index, QStringLiteral(" 00"));
}

} // namespace zt7
