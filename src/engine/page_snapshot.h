#pragma once
// A measurement page as the outputs read it (the handover report, the CSV export): a copy taken
// at once, so that they never read another window's controls and a pass stored meanwhile does
// not change what they write.

#include "engine/alarms.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace zt7 {

class MeasurementPage;

struct PageSnapshot
{
    QString plan;              // the plan the page is measured over; empty when none
    QStringList titles;        // the eleven column titles
    QVector<QStringList> rows; // the stored rows, eleven cells each (no title row, no empty row)
    QVector<int> level_units;  // beside rows: the unit each row's LEV was measured in, -1 unknown
    QVector<std::shared_ptr<const AlarmSet>> judged_by; // beside rows: its alarms, null unknown
    QVector<QString> row_plans; // beside rows: the plan of a plan run's row, empty otherwise
    AlarmSet alarms;            // the alarms set now, for the rows still to come (by Quantity)
};

// The titles, the stored rows and what is kept beside each of them; the plan and the alarms set
// now are the page owner's to fill in.
PageSnapshot snapshot_of(const MeasurementPage &page);

} // namespace zt7
