// trend_append_us: the mean cost a pass pays for the trend window, with 86,400 points on its
// chart (a day of a timed run at one pass a second): the notifier's call into the window.
// trend_redraw_ms: one redraw of that chart (batch into the series, axes, paint), which the
// window does at most four times a second, never inside a pass.
// report_ms: the handover report of a full 32,767-row page written to a PDF.

#include "fixtures/realtime_fixture.h"

#include "engine/measurement_page.h"
#include "trend/report.h"
#include "trend/tools.h"
#include "trend/trend.h"

#include <QChartView>
#include <QElapsedTimer>
#include <QTextStream>

namespace {

zt7::PassRecord pass(qint64 ms, int i)
{
    zt7::PassRecord p;
    p.time = QDateTime::fromMSecsSinceEpoch(ms);
    const auto r = [](const char *key, const QString &shown) {
        zt7::PassReading x;
        x.key = QString::fromLatin1(key);
        x.shown = shown;
        return x;
    };
    p.readings = {r("dcp", QString::number(60 + i % 30) + QStringLiteral(".5")),
                  r("chber", QStringLiteral("2.0E-05")),
                  r("mer", QString::number(8 + i % 7) + QStringLiteral(".1"))};
    p.status = QStringLiteral("PASS");
    return p;
}

} // namespace

void bench_trend(QTextStream &out)
{
    zt7::test::RealtimeFixture f;
    zt7::trend t(f.app);
    t.Form_Load();
    t.show();
    const qint64 start = QDateTime(QDate(2024, 5, 14), QTime(0, 0)).toMSecsSinceEpoch();
    for (int i = 0; i < 86400; ++i)
        f.app.passes.tell(pass(start + qint64(i) * 1000, i));
    t.redraw();

    constexpr int passes = 2000;
    QElapsedTimer timer;
    timer.start();
    for (int i = 86400; i < 86400 + passes; ++i)
        f.app.passes.tell(pass(start + qint64(i) * 1000, i));
    out << "trend_append_us=" << QString::number(timer.nsecsElapsed() / 1e3 / passes, 'f', 2) << "\n";

    constexpr int redraws = 10;
    timer.restart();
    for (int i = 0; i < redraws; ++i) {
        f.app.passes.tell(pass(start + qint64(86400 + passes + i) * 1000, i));
        t.redraw();
        t.chartview->repaint();
    }
    out << "trend_redraw_ms=" << QString::number(timer.nsecsElapsed() / 1e6 / redraws, 'f', 1) << "\n";
}

void bench_report(QTextStream &out)
{
    zt7::test::RealtimeFixture f;
    zt7::realtime &w = f.open();
    QVector<QStringList> rows;
    const int n = zt7::MeasurementPage::MaxRows - 2;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QString time = QStringLiteral("%1:%2:%3")
                                 .arg((i / 3600) % 24, 2, 10, QLatin1Char('0'))
                                 .arg((i / 60) % 60, 2, 10, QLatin1Char('0'))
                                 .arg(i % 60, 2, 10, QLatin1Char('0'));
        rows.append({QStringLiteral("14/05/24"), time,
                     QString::number(10700 + i % 1200) + QStringLiteral(".0"), QStringLiteral("9750"),
                     QString::number(60 + i % 30) + QStringLiteral(".5"), QStringLiteral("2.0E-05"),
                     QStringLiteral("<1.0E-08"), QStringLiteral("-0.4"),
                     QString::number(8 + i % 7) + QStringLiteral(".1"), QString(),
                     (i % 9) ? QStringLiteral("PASS") : QStringLiteral("FAIL")});
    }
    w.page().loadRows(rows);
    const QString file = f.dir.filePath(QStringLiteral("bench_report.pdf"));
    QElapsedTimer timer;
    timer.start();
    zt7::ReportData data = zt7::page_report(w.page_snapshot());
    data.note = QStringLiteral("bench");
    data.written = QDateTime::currentDateTime();
    QString error;
    const bool ok = zt7::write_report(data, file, zt7::Language::English, &error);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (!ok) {
        out << "report_ms=error (" << error << ")\n";
        return;
    }
    out << "report_ms=" << QString::number(ms, 'f', 1) << "\n";
}
