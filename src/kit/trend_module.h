#pragma once
// The trend module: the trend window, the handover report and the CSV export live in a library
// of their own (zt7trend.so), loaded the first time one of them is used, so that the charts and
// the graphics libraries they bring are not loaded while the program starts. The program finds
// the module's entry by the name below; the module calls back into the program for everything
// but the charts.

#include <QString>

class QWidget;

namespace zt7 {

struct AppContext;
class Form;
struct PageSnapshot;

struct TrendModule
{
    // The trend window, as the frame's window factory makes it.
    Form *(*new_trend)(AppContext &app, QWidget *parent);
    // "Report...": page null when the Real Time window is not open; trendWindow the open trend
    // window (or null, or any other window: only a trend window's chart goes into the report).
    void (*report_click)(AppContext &app, const PageSnapshot *page, QWidget *trendWindow,
                         const QString &firmware);
    // "Export page as CSV...": page null when the Real Time window is not open.
    void (*export_csv_click)(AppContext &app, const PageSnapshot *page);
};

// The module's entry: extern "C", so that its name is the same whatever the compiler.
inline constexpr char trend_module_entry[] = "zt7_trend_module";

} // namespace zt7

extern "C" {
using zt7_trend_module_fn = const zt7::TrendModule *(*)();
}
