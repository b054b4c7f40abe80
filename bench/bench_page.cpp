// page_load_ms: how long the operator waits when a full digital log is opened onto the Real Time
// window's measurement page with the "save" key (file chosen -> rows read, split and shown).
//
// The benchmark writes the log itself: as many digital rows as the page holds under its title
// row, so that the page ends at its 32,767 rows with its empty last row and no "page full"
// notice. The window runs with the link down (nothing is sent); a QApplication must exist.

#include "fixtures/realtime_fixture.h"

#include "engine/measurement_page.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTextStream>

namespace {

bool write_digital_log(const QString &path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&file);
    for (int i = 0; i < rows; ++i) {
        const int s = i % 60;
        const int m = (i / 60) % 60;
        const int h = (i / 3600) % 24;
        // date, time, frequency, oscillator, channel power, CHBER, PvBER, CFO, MER, RU (empty), status
        out << "14/05/24\t"
            << QStringLiteral("%1:%2:%3")
                   .arg(h, 2, 10, QLatin1Char('0'))
                   .arg(m, 2, 10, QLatin1Char('0'))
                   .arg(s, 2, 10, QLatin1Char('0'))
            << "\t" << (10700 + i % 1200) << ".0\t9750\t" << (60 + i % 30) << ".5\t2.0E-05\t<1.0E-08\t-0.4\t"
            << (8 + i % 7) << ".1\t\t" << ((i % 9) ? "PASS" : "FAIL") << "\r\n";
    }
    return out.status() == QTextStream::Ok && file.error() == QFileDevice::NoError;
}

} // namespace

void bench_page_load(QTextStream &out)
{
    zt7::test::RealtimeFixture f;
    if (!f.error().isEmpty()) {
        out << "page_load_ms=error (" << f.error() << ")\n";
        return;
    }
    zt7::realtime &w = f.open();

    const int rows = zt7::MeasurementPage::MaxRows - 2; // title row and empty last row
    const QString path = f.dir.filePath(QStringLiteral("bench_page.log"));
    if (!write_digital_log(path, rows)) {
        out << "page_load_ms=error (cannot write " << path << ")\n";
        return;
    }

    f.dialogs.queueFile(path);
    QElapsedTimer timer;
    timer.start();
    w.barracomandi_ButtonClick(QStringLiteral("save"));
    // What the operator sees: the grid laid out and painted with the loaded rows.
    w.measgrid->repaint();
    const double ms = timer.nsecsElapsed() / 1e6;

    if (w.page().pageRows() != zt7::MeasurementPage::MaxRows) {
        out << "page_load_ms=error (the page holds " << w.page().pageRows() << " rows, not "
            << zt7::MeasurementPage::MaxRows << ")\n";
        return;
    }
    out << "page_load_ms=" << QString::number(ms, 'f', 1) << "\n";
}
