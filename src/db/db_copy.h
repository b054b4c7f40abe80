#pragma once

// Copying plans between two databases (a file and a server, either way, or two of a kind):
// each plan with its programs and its configuration, and the satellite records, written into the
// target in one transaction, all or nothing. A plan of the same name in the target (letter case
// ignored) refuses the whole copy unless it is to be replaced; a satellite of the same name
// refuses it too unless it holds the same data or is to be replaced. The source is read in one
// moment and never written. zt7ctl's "db copy" is this and the printing of its report.

#include "db/dbengine.h"

#include <QString>
#include <QStringList>

namespace zt7 {

struct CopyRequest
{
    QStringList plans;    // the plans to copy (letter case ignored); empty: every plan of the source
    bool replace = false; // a plan or satellite of the same name in the target is replaced
    bool satellites = true;
};

struct CopyReport
{
    QStringList plans;    // the plans copied, as the source spells them, in its order
    QStringList replaced; // of them, those that replaced a plan of the target
    int programs = 0;
    int configurations = 0;
    int satellites = 0;        // satellite records written
    int satellitesAlready = 0; // satellites the target held already, with the same data
};

// Throws DbError: Exists (nothing copied) for a plan or satellite of the same name in the target
// without `replace`, Failed for a plan the source does not have, and whatever either database
// reports; the target is then as it was.
CopyReport copy_plans(Database &from, Database &to, const CopyRequest &request);

} // namespace zt7
