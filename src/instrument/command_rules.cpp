#include "instrument/command_rules.h"

#include "instrument/commands.h"

namespace zt7 {

CommandNeeds command_needs(const QString &command)
{
    using Close = CommandNeeds::AnswerClose;
    // Erasing the program memory ("DELETE 00 99") or the logger and listing the logger take
    // minutes; the satellite locator commands and the satellite table copy up to one and two.
    // The logger listing and the satellite table at line speed take longer than their time-out,
    // so the long ones may run past it while they flow. A later match replaces an earlier one:
    // "DATA" + "ASL" gives 60 s and no allowance.
    CommandNeeds needs;
    if (command.contains(QLatin1String("DELETE")))
        needs = {240, true, Close::CrOk};
    if (command.contains(QLatin1String("DATA")))
        needs = {240, true, Close::CrOk};
    if (command.contains(QLatin1String("ASL")))
        needs = {60, false, Close::CrOk};
    if (command.contains(QLatin1String("MASTER")))
        needs = {120, true, Close::CrOk};
    // The BER answer's last line carries its own CR, so only "OK" follows it.
    if (command == cmd::berqpsk_query())
        needs.answerClose = Close::Ok;
    return needs;
}

} // namespace zt7
