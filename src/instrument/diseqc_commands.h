#pragma once
// The instrument's table of ready-made DiSEqC commands, as the windows list them. The PC only
// names an entry by its index ("DISEQC" + index as " 00"); the text is for the operator. Entries
// 53-68 repeat the texts of 37-52 but are distinct entries of the instrument: never merge them.

#include <QString>
#include <QStringList>

namespace zt7 {

constexpr int DiseqcCommandCount = 74;
constexpr int DiseqcNone = 73; // "NONE"

// The 74 texts in index order.
const QStringList &diseqc_command_texts();
// "DISEQC" followed by the index written as a blank and two digits: DISEQC 08.
QString diseqc_command(int index);

} // namespace zt7
