#include "engine/measurement_page.h"

namespace zt7 {

MeasurementPage::MeasurementPage(QObject *parent) : QAbstractTableModel(parent) {}

int MeasurementPage::rowCount(const QModelIndex &parent) const
{
    // The stored rows and the empty last row; the title row is the header.
    return parent.isValid() ? 0 : int(rows_.size()) + 1;
}

int MeasurementPage::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QVariant MeasurementPage::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return text(index.row() + 1, index.column());
}

QVariant MeasurementPage::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < Columns ? QVariant(titles_[size_t(section)]) : QVariant();
    return section + 1; // the page row number
}

Qt::ItemFlags MeasurementPage::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void MeasurementPage::setTitles(const QStringList &titles)
{
    titles_ = toRow(titles);
    emit headerDataChanged(Qt::Horizontal, 0, Columns - 1);
}

QString MeasurementPage::text(int row, int column) const
{
    if (column < 0 || column >= Columns)
        return {};
    if (row == 0)
        return titles_[size_t(column)];
    if (row < 1 || row > rows_.size())
        return {};
    return rows_[row - 1][size_t(column)];
}

QStringList MeasurementPage::rowTexts(int row) const
{
    QStringList cells;
    cells.reserve(Columns);
    for (int c = 0; c < Columns; ++c)
        cells.append(text(row, c));
    return cells;
}

MeasurementPage::Row MeasurementPage::toRow(const QStringList &cells)
{
    Row row;
    for (int c = 0; c < Columns && c < cells.size(); ++c)
        row[size_t(c)] = cells[c];
    return row;
}

int MeasurementPage::levelUnit(int row) const
{
    return row >= 1 && row <= units_.size() ? units_[row - 1] : -1;
}

QString MeasurementPage::plan(int row) const
{
    return row >= 1 && row <= plans_.size() ? plans_[row - 1] : QString();
}

std::shared_ptr<const AlarmSet> MeasurementPage::judgedBy(int row) const
{
    return row >= 1 && row <= judged_.size() ? judged_[row - 1] : nullptr;
}

bool MeasurementPage::appendRow(const QStringList &cells, int levelUnit, const AlarmSet *judgedBy,
                                const QString &plan)
{
    if (isFull())
        return false;
    // A new empty row comes after the empty last row, then that row takes the cells: two steps,
    // each announced to the view before or as it happens, since the view keeps its own count.
    const int filled = int(rows_.size()); // model row of the empty last row
    beginInsertRows(QModelIndex(), filled + 1, filled + 1);
    rows_.append(Row{});
    units_.append(-1);
    // A timed run stores row after row judged by the same alarms: they share one copy.
    std::shared_ptr<const AlarmSet> judged;
    if (judgedBy) {
        const std::shared_ptr<const AlarmSet> previous = judged_.isEmpty() ? nullptr : judged_.last();
        judged = previous && *previous == *judgedBy ? previous : std::make_shared<const AlarmSet>(*judgedBy);
    }
    judged_.append(nullptr);
    plans_.append(QString());
    endInsertRows();
    rows_.last() = toRow(cells);
    units_.last() = levelUnit;
    judged_.last() = std::move(judged);
    plans_.last() = plan;
    emit dataChanged(index(filled, 0), index(filled, Columns - 1));
    return true;
}

int MeasurementPage::loadRows(const QVector<QStringList> &rows)
{
    const qsizetype room = qMax(0, maxRows_ - 2);
    const qsizetype taken = qMin<qsizetype>(rows.size(), room);
    beginResetModel();
    rows_.clear();
    rows_.reserve(taken);
    for (qsizetype i = 0; i < taken; ++i)
        rows_.append(toRow(rows[i]));
    units_.fill(-1, taken);
    judged_.fill(nullptr, taken);
    plans_.fill(QString(), taken);
    endResetModel();
    return int(taken);
}

void MeasurementPage::clear()
{
    beginResetModel();
    rows_.clear();
    units_.clear();
    judged_.clear();
    plans_.clear();
    endResetModel();
}

} // namespace zt7
