// page_load_ms and page_held_mb: a full digital log opened onto the Real Time window's
// measurement page as the operator does it, in the main window on screen: the window's "save"
// key, the file chosen in the real file dialog, the rows read, split and shown in the grid.
//
// The benchmark writes the log itself: as many digital rows as the page holds under its title
// row, so that the page ends at its 32,767 rows with its empty last row and no "page full"
// notice. The time runs from the dialog's Open until the grid has painted the loaded rows; the
// memory is the program's above what it held with the window open and its page empty.

#include "fixtures/process_memory.h"
#include "realtime/realtime.h"
#include "screen_program.h"

#include "engine/measurement_page.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTableView>
#include <QTextStream>

using namespace bench;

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

// Answers the file dialog as the operator does: the file's name typed, then Open (or Cancel
// when no file is given). Runs from a timer, so only while the dialog's own event loop runs.
class FileAnswerer : public QObject
{
public:
    explicit FileAnswerer(const QString &path) : path_(path) { startTimer(5); }
    double openedAt = 0; // when Open was pressed

protected:
    void timerEvent(QTimerEvent *) override
    {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || done_)
            return;
        done_ = true;
        if (path_.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(path_);
        openedAt = wallSeconds();
        static_cast<QDialog *>(dialog)->accept(); // Open, as the button does
    }

private:
    QString path_;
    bool done_ = false;
};

// Notes the grid's first paint.
class GridPaint : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void page_figures()
{
    ScreenProgram p;
    const QString why = p.start({});
    if (!why.isEmpty())
        return printFailure("page_load_ms", why);
    auto *w = dynamic_cast<zt7::realtime *>(p.open(QStringLiteral("realtime")));
    if (!w)
        return printFailure("page_load_ms", QStringLiteral("the Real Time window did not open"));
    ScreenProgram::settle();

    const int rows = zt7::MeasurementPage::MaxRows - 2; // title row and empty last row
    const QString path = p.dir.filePath(QStringLiteral("bench_page.log"));
    if (!write_digital_log(path, rows))
        return printFailure("page_load_ms", QStringLiteral("cannot write %1").arg(path));

    GridPaint paint;
    w->measgrid->viewport()->installEventFilter(&paint);
    zt7::test::resetPeakMemory();
    const double before = zt7::test::statusMb("VmRSS:");
    FileAnswerer answer(path);
    w->barracomandi_ButtonClick(QStringLiteral("save"));
    const double t0 = answer.openedAt;
    paint.painted = false;
    // The grid lays itself out and paints once the handler has returned, as the event loop runs.
    while (!paint.painted && wallSeconds() - t0 < 60)
        QCoreApplication::processEvents();
    const double t1 = wallSeconds();
    const double peak = zt7::test::statusMb("VmHWM:");
    const double held = zt7::test::statusMb("VmRSS:") - before;
    w->measgrid->viewport()->removeEventFilter(&paint);

    if (t0 == 0 || !paint.painted || w->page().pageRows() != zt7::MeasurementPage::MaxRows ||
        !p.boxes.unexpected.isEmpty())
        return printFailure("page_load_ms", QStringLiteral("the page holds %1 rows, not %2 %3")
                                                .arg(w->page().pageRows())
                                                .arg(zt7::MeasurementPage::MaxRows)
                                                .arg(p.boxes.unexpected.join(u' ')));
    // The least the page can hold: the cells' own characters, one byte each (the log's bytes
    // without its ten TABs and its CR LF a line).
    const double textMb = double(QFileInfo(path).size() - qint64(rows) * 12) / 1048576.0;
    printFigure("page_load_ms", (t1 - t0) * 1000.0, QStringLiteral("<=60"));
    printFigure("page_held_mb", held, QStringLiteral("<=25"), QString::number(textMb, 'f', 1));
    printFigure("page_peak_above_base_mb", peak - before, QString(), QString::number(textMb, 'f', 1));
}
