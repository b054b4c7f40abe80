#pragma once
// The Trend window: a live chart of every value the Real Time window's passes produce, against
// time, for aligning a dish by eye. One series per ticked measurement, one value axis per unit
// group (levels, dB values, BER on a log axis, CFO), the alarm limits as dashed lines, a
// max-hold marker and a large readout of the latest value for the series chosen, a clear button
// and a PNG copy of the chart.
//
// It listens to the pass notifier and sends no command of its own: the Real Time window runs
// exactly the same whether this window is open or not. Passes are gathered and the chart is
// redrawn at most four times a second, from a coalescing timer, never inside a pass.

#include "kit/window_base.h"
#include "trend/trend_rules.h"

#include <QImage>

#include <map>

class QAbstractAxis;
class QChart;
class QChartView;
class QDateTimeAxis;
class QLineSeries;
class QScatterSeries;
class QPushButton;
class QLabel;
class QPainter;

namespace zt7 {

class WindowTimer;

class trend final : public ChildWindow
{
    Q_OBJECT
public:
    explicit trend(AppContext &app, QWidget *parent = nullptr);
    ~trend() override;

    // The notifier's slot: the pass goes into the store; the chart follows at the next redraw.
    void pass_taken(const PassRecord &pass);
    // Puts the store's points on the chart: the redraw timer runs it, tests call it directly.
    void redraw();
    void cmdclear_Click();
    void cmdsavepng_Click();
    void series_state_Click();

    bool hasData() const { return !store_.isEmpty(); }
    const TrendStore &store() const { return store_; }
    // The chart as the operator sees it, for the PNG copy.
    QImage chart_image();
    // The chart's size as laid out in the window, in pixels.
    QSizeF chart_size();
    // Draws the chart as the operator sees it into `target` (its proportions kept, centred), as
    // lines, shapes and text, not as a picture: for the report's PDF. Every colour is drawn
    // opaque, as it shows over the chart's white background (the archive form of PDF has no
    // transparency).
    void render_chart(QPainter &painter, const QRectF &target);
    bool redrawPending() const;

    // The chart's series, by reading key ("mer", "dcp", ...); nullptr before its first point.
    QLineSeries *line(const QString &key) const;
    // The dashed lines of a series' limits (min, max); nullptr while it has no alarm.
    std::pair<QLineSeries *, QLineSeries *> limitLines(const QString &key) const;
    QAbstractAxis *valueAxis(TrendAxis axis) const;

    // ---- controls
    QChartView *chartview = nullptr;
    ComboList *series_state = nullptr;
    QLabel *readout = nullptr;
    QLabel *maxhold_label = nullptr;
    QScatterSeries *maxhold_marker = nullptr;
    QPushButton *cmdclear = nullptr;
    QPushButton *cmdsavepng = nullptr;

protected:
    void on_load() override;

private:
    struct Lines
    {
        QLineSeries *values = nullptr;
        QLineSeries *min = nullptr;
        QLineSeries *max = nullptr;
    };

    Lines &linesOf(const TrendSeries &s);
    QAbstractAxis *axisOf(TrendAxis axis);
    QString chosenKey() const;
    void showChosen();
    void fitAxes(double x0, double x1);
    void layOut();

    TrendStore store_;
    QChart *chart_ = nullptr;
    QDateTimeAxis *time_axis_ = nullptr;
    std::map<TrendAxis, QAbstractAxis *> axes_;
    std::map<QString, Lines> lines_;
    WindowTimer *redrawTimer_ = nullptr;
};

} // namespace zt7
