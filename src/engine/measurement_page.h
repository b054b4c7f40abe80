#pragma once
// The measurement page behind the Real Time window's grid: eleven columns, a fixed title row
// (shown as the view's horizontal header) and the stored rows under it, with always one empty
// row at the end into which the next measurement goes.
//
// Rows are numbered as the page counts them: row 0 is the title row, so page row r >= 1 is
// model row r - 1, and the empty last row is the last model row. The page holds at most 32767
// rows, title and empty row included, as a 16-bit row count allows.

#include "engine/alarms.h"

#include <QAbstractTableModel>
#include <QByteArrayView>
#include <QStringList>
#include <QVector>

#include <QStringView>

#include <array>
#include <memory>
#include <vector>

namespace zt7 {

class MeasurementPage : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int Columns = 11;
    static constexpr int MaxRows = 32767;

    explicit MeasurementPage(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setTitles(const QStringList &titles);

    // Rows as the page counts them: the title row, the stored rows and the empty last row.
    int pageRows() const { return storedRows() + 2; }
    // The cell of page row `row` (0 = titles); empty outside the page.
    QString text(int row, int column) const;
    // The cells of page row `row`, column 0 to 10.
    QStringList rowTexts(int row) const;

    // Fills the empty last row with `cells` (missing ones empty, extra ones ignored) and adds a
    // new empty row. False, and nothing changes, when the page is full. levelUnit: the level
    // unit its LEV cell was measured in (0 dBuV, 1 dBmV, 2 dBm), -1 when not known. judgedBy:
    // the alarms its STATUS was judged by, none when not known. plan: the plan whose program the
    // row measured in a plan run; empty for a single measurement.
    bool appendRow(const QStringList &cells, int levelUnit = -1, const AlarmSet *judgedBy = nullptr,
                   const QString &plan = QString());
    // Replaces the stored rows by `rows` in one reset (a whole log file at once). Rows that do
    // not fit are left out; returns how many were taken. A log line does not say its level
    // unit nor its alarms: these rows have none.
    int loadRows(const QVector<QStringList> &rows);
    // The same from the bytes of a log file's lines (as read_text_bytes() takes them: UTF-8, or
    // Latin-1 when `utf8` is false), split into lines and at each TAB as split_text_lines() and
    // log_rows() split them, the cells kept as they came unless the cell rule changes them. A
    // line with more fields than the page has columns ends the loading: the rows before it are
    // taken, and `stoppedAt` tells its number (from 1; 0 when every line was read).
    int loadLogBytes(QByteArrayView bytes, bool utf8, qsizetype *stoppedAt = nullptr);
    // The level unit page row `row` was measured in; -1 when not known (a row read from a log,
    // the title row, the empty last row). The unit is kept beside the row, not in its cells:
    // the operator can change it between two rows, and the eleven log fields stay as they are.
    int levelUnit(int row) const;
    // The plan of page row `row` (the one appendRow was given); empty when the row was not
    // measured in a plan run, or was read from a log, which does not say.
    QString plan(int row) const;
    // The alarms page row `row` was judged by; nullptr when not known (as levelUnit()). Rows
    // stored one after another with the same alarms share one set.
    std::shared_ptr<const AlarmSet> judgedBy(int row) const;
    // Back to the title row and one empty row.
    void clear();
    bool isFull() const { return pageRows() >= maxRows_; }

    int currentRow() const { return currentRow_; }
    void setCurrentRow(int row) { currentRow_ = row; }

    // The most rows the page takes, titles and empty row included (32767); tests lower it.
    void setMaxRows(int n) { maxRows_ = n; }
    int maxRows() const { return maxRows_; }

private:
    // Adds a stored row, its cells as the page keeps them (cell_text()).
    template <typename Cells> void storeRow(const Cells &cells, qsizetype count);
    void storeCell(QStringView cell);
    void resetStore(qsizetype rows, qsizetype bytes);
    int storedRows() const { return int(units_.size()); }

    std::array<QString, Columns> titles_;
    // The stored rows' cells, row after row, as UTF-8 in one buffer: a row of about a hundred
    // characters costs about that many bytes, not eleven strings each (32,765 rows are a page).
    // Cell i (row * Columns + column) runs from the end of cell i - 1 to cellEnds_[i].
    std::vector<char> text_;
    std::vector<quint32> cellEnds_;
    std::vector<int> units_;                              // one for each stored row
    std::vector<std::shared_ptr<const AlarmSet>> judged_; // beside units_
    std::vector<QString> plans_;                          // beside units_; mostly null or shared
    int currentRow_ = 1;
    int maxRows_ = MaxRows;
};

} // namespace zt7
