/*
 * Gives the program one table of three functions, through a single C entry point: one makes the
 * Trend window, the others pass report and CSV clicks on to the module's own handlers.
 */
#include "kit/trend_module.h"

#include "trend/tools.h"
#include "trend/trend.h"

#include <optional>

namespace {

zt7::Form *newTrend(zt7::AppContext &app, QWidget *parent)
{
    return new zt7::trend(app, parent);
}

std::optional<zt7::PageSnapshot> pageOf(const zt7::PageSnapshot *page)
{
    // A null page becomes an empty optional; otherwise the snapshot is copied.
    return page ? std::optional<zt7::PageSnapshot>(*page) : std::nullopt;
}

void reportClick(zt7::AppContext &app, const zt7::PageSnapshot *page, QWidget *trendWindow,
                 const QString &firmware)
{
    // The cast yields nullptr for a null or different widget.
    zt7::report_Click(app, pageOf(page), qobject_cast<zt7::trend *>(trendWindow), firmware);
}

void exportCsvClick(zt7::AppContext &app, const zt7::PageSnapshot *page)
{
    zt7::export_csv_Click(app, pageOf(page));
}

constexpr zt7::TrendModule module{newTrend, reportClick, exportCsvClick};

} // namespace

// The module's entry (zt7::trend_module_entry): what the program calls once it has loaded it.
extern "C" __attribute__((visibility("default"))) const zt7::TrendModule *zt7_trend_module()
{
    return &module;
}
