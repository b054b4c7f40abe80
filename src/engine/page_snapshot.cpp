/*
 * Copies a page's titles and stored rows, with each row's unit, alarms and plan, into lists that
 * share one index.
 */
#include "engine/page_snapshot.h"

#include "engine/measurement_page.h"

namespace zt7 {

PageSnapshot snapshot_of(const MeasurementPage &page)
{
    PageSnapshot snapshot;
    snapshot.titles = page.rowTexts(0);
    const int last = page.pageRows() - 1; // the empty row the next measurement goes into
    // pageRows() counts two rows beyond the stored ones: three stored rows give last = 4, so rows
    // 1 to 3 are copied.
    const qsizetype stored = qMax(0, last - 1);
    snapshot.rows.reserve(stored);
    snapshot.level_units.reserve(stored);
    snapshot.judged_by.reserve(stored);
    snapshot.row_plans.reserve(stored);
    for (int r = 1; r < last; ++r) {
        snapshot.rows.append(page.rowTexts(r));
        snapshot.level_units.append(page.levelUnit(r));
        snapshot.judged_by.append(page.judgedBy(r));
        snapshot.row_plans.append(page.plan(r));
    }
    return snapshot;
}

} // namespace zt7
