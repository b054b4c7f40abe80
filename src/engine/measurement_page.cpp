#include "engine/measurement_page.h"

#include "engine/measure_rules.h"

#include <algorithm>
#include <cstring>

namespace zt7 {

MeasurementPage::MeasurementPage(QObject *parent) : QAbstractTableModel(parent) {}

int MeasurementPage::rowCount(const QModelIndex &parent) const
{
    // The stored rows and the empty last row; the title row is the header.
    return parent.isValid() ? 0 : storedRows() + 1;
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
    titles_ = {};
    for (int c = 0; c < Columns && c < titles.size(); ++c)
        titles_[size_t(c)] = titles[c];
    emit headerDataChanged(Qt::Horizontal, 0, Columns - 1);
}

QString MeasurementPage::text(int row, int column) const
{
    if (column < 0 || column >= Columns)
        return {};
    if (row == 0)
        return titles_[size_t(column)];
    if (row < 1 || row > storedRows())
        return {};
    const size_t cell = size_t(row - 1) * Columns + size_t(column);
    const quint32 from = cell == 0 ? 0 : cellEnds_[cell - 1];
    return QString::fromUtf8(text_.data() + from, qsizetype(cellEnds_[cell] - from));
}

QStringList MeasurementPage::rowTexts(int row) const
{
    QStringList cells;
    cells.reserve(Columns);
    for (int c = 0; c < Columns; ++c)
        cells.append(text(row, c));
    return cells;
}

void MeasurementPage::storeCell(QStringView cell)
{
    if (cell_text_changes(cell)) {
        // A cut or a blanked TAB, CR or LF: the only cells that are copied on the way in.
        storeCell(cell_text(cell.toString()));
        return;
    }
    bool ascii = true;
    for (const QChar c : cell) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        for (const QChar c : cell)
            text_.push_back(char(c.unicode()));
    } else {
        const QByteArray utf8 = cell.toUtf8();
        text_.insert(text_.end(), utf8.begin(), utf8.end());
    }
    cellEnds_.push_back(quint32(text_.size()));
}

template <typename Cells> void MeasurementPage::storeRow(const Cells &cells, qsizetype count)
{
    for (int c = 0; c < Columns; ++c)
        storeCell(c < count ? QStringView(cells[c]) : QStringView());
    units_.push_back(-1);
    judged_.push_back(nullptr);
    plans_.emplace_back();
}

void MeasurementPage::resetStore(qsizetype rows, qsizetype bytes)
{
    // Sized once for a whole log: no buffer grows to twice what it holds.
    std::vector<char>().swap(text_);
    std::vector<quint32>().swap(cellEnds_);
    std::vector<int>().swap(units_);
    std::vector<std::shared_ptr<const AlarmSet>>().swap(judged_);
    std::vector<QString>().swap(plans_);
    text_.reserve(size_t(bytes));
    cellEnds_.reserve(size_t(rows) * Columns);
    units_.reserve(size_t(rows));
    judged_.reserve(size_t(rows));
    plans_.reserve(size_t(rows));
}

int MeasurementPage::levelUnit(int row) const
{
    return row >= 1 && row <= storedRows() ? units_[size_t(row - 1)] : -1;
}

QString MeasurementPage::plan(int row) const
{
    return row >= 1 && row <= storedRows() ? plans_[size_t(row - 1)] : QString();
}

std::shared_ptr<const AlarmSet> MeasurementPage::judgedBy(int row) const
{
    return row >= 1 && row <= storedRows() ? judged_[size_t(row - 1)] : nullptr;
}

bool MeasurementPage::appendRow(const QStringList &cells, int levelUnit, const AlarmSet *judgedBy,
                                const QString &plan)
{
    if (isFull())
        return false;
    // A new empty row comes after the empty last row, then that row takes the cells: two steps,
    // each announced to the view before or as it happens, since the view keeps its own count.
    const int filled = storedRows(); // model row of the empty last row
    beginInsertRows(QModelIndex(), filled + 1, filled + 1);
    storeRow(QStringList(), 0);
    endInsertRows();
    // The row that was the empty last row takes the cells: it is the last one kept, and it
    // holds no characters yet, so its cells are simply written again at the buffer's end.
    cellEnds_.resize(cellEnds_.size() - Columns);
    for (int c = 0; c < Columns; ++c)
        storeCell(c < cells.size() ? QStringView(cells[c]) : QStringView());
    // A timed run stores row after row judged by the same alarms: they share one copy.
    if (judgedBy) {
        const std::shared_ptr<const AlarmSet> previous = filled > 0 ? judged_[size_t(filled - 1)] : nullptr;
        judged_.back() =
            previous && *previous == *judgedBy ? previous : std::make_shared<const AlarmSet>(*judgedBy);
    }
    units_.back() = levelUnit;
    // Rows of one plan run share the plan's text.
    const QString &previousPlan = filled > 0 ? plans_[size_t(filled - 1)] : plans_.back();
    plans_.back() = previousPlan == plan ? previousPlan : plan;
    emit dataChanged(index(filled, 0), index(filled, Columns - 1));
    return true;
}

int MeasurementPage::loadRows(const QVector<QStringList> &rows)
{
    const qsizetype room = qMax(0, maxRows_ - 2);
    const qsizetype taken = qMin<qsizetype>(rows.size(), room);
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < taken; ++i)
        for (const QString &cell : rows[i])
            bytes += cell.size();
    beginResetModel();
    resetStore(taken, bytes);
    for (qsizetype i = 0; i < taken; ++i)
        storeRow(rows[i], rows[i].size());
    endResetModel();
    return int(taken);
}

namespace {

// The length of a cell as text (UTF-16 units, as cell_limit counts them): one for each character
// of Latin-1; in UTF-8 one for each byte that starts a character, two for a four-byte one.
qsizetype text_length(const char *cell, qsizetype size, bool utf8)
{
    if (!utf8)
        return size;
    qsizetype n = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const uchar c = uchar(cell[i]);
        n += (c & 0xc0) != 0x80;
        n += c >= 0xf0;
    }
    return n;
}

// True when one of the eight bytes of `w` is a TAB, a CR or an LF: the field goes on eight bytes
// at a time until one is (a zero byte of w ^ c shows a byte equal to c).
bool has_field_end(quint64 w)
{
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    const auto has_zero = [](quint64 x) { return (x - ones) & ~x & highs; };
    return has_zero(w ^ (ones * '\t')) | has_zero(w ^ (ones * '\r')) | has_zero(w ^ (ones * '\n'));
}

} // namespace

int MeasurementPage::loadLogBytes(QByteArrayView bytes, bool utf8, qsizetype *stoppedAt)
{
    const qsizetype room = qMax(0, maxRows_ - 2);
    if (stoppedAt)
        *stoppedAt = 0;
    beginResetModel();
    const qsizetype lines = qMin<qsizetype>(room, std::count(bytes.begin(), bytes.end(), '\n') + 1);
    resetStore(lines, 0);
    // One pass over the bytes, each copied once into the page's buffer as it is read (a TAB
    // ends a cell, a CR or LF a row): the buffer is sized for them at the start (twice for
    // Latin-1, whose characters beyond ASCII take two bytes of UTF-8) and cut to what it holds
    // at the end.
    text_.resize(size_t(utf8 ? bytes.size() : 2 * bytes.size()));
    char *const start = text_.data();
    char *out = start;
    const char *in = bytes.data();
    const char *const end = in + bytes.size();
    qsizetype line = 0;
    while (in < end && storedRows() < room) {
        ++line;
        char *const rowStart = out;
        const size_t rowCells = cellEnds_.size();
        int cells = 0;
        for (;;) {
            // One field: up to the next TAB, CR or LF.
            char *const cell = out;
            const char *from = in;
            for (quint64 w; end - in >= 8 && (std::memcpy(&w, in, 8), !has_field_end(w));)
                in += 8;
            while (in < end && *in != '\t' && *in != '\r' && *in != '\n')
                ++in;
            if (utf8) {
                std::memcpy(out, from, size_t(in - from));
                out += in - from;
            } else {
                for (; from < in; ++from) {
                    const uchar c = uchar(*from);
                    if (c < 0x80) {
                        *out++ = char(c);
                    } else {
                        *out++ = char(0xc0 | (c >> 6));
                        *out++ = char(0x80 | (c & 0x3f));
                    }
                }
            }
            // The cell rule, for the rare cell too long for the page.
            if (out - cell > cell_limit && text_length(cell, out - cell, true) > cell_limit) {
                const QByteArray cut = cell_text(QString::fromUtf8(cell, out - cell)).toUtf8();
                std::memcpy(cell, cut.constData(), size_t(cut.size()));
                out = cell + cut.size();
            }
            if (cells < Columns)
                cellEnds_.push_back(quint32(out - start));
            ++cells;
            if (in == end || *in != '\t')
                break;
            ++in;
        }
        if (cells > Columns) {
            // A line with more fields than the page has columns: the reading ends before it.
            out = rowStart;
            cellEnds_.resize(rowCells);
            if (stoppedAt)
                *stoppedAt = line;
            break;
        }
        for (; cells < Columns; ++cells)
            cellEnds_.push_back(quint32(out - start)); // the missing cells, empty
        units_.push_back(-1);
        judged_.push_back(nullptr);
        plans_.emplace_back();
        // Past the line end: CR LF, LF or a lone CR.
        if (in < end)
            in += *in == '\r' && in + 1 < end && in[1] == '\n' ? 2 : 1;
    }
    text_.resize(size_t(out - start));
    text_.shrink_to_fit();
    endResetModel();
    return storedRows();
}

void MeasurementPage::clear()
{
    beginResetModel();
    resetStore(0, 0);
    endResetModel();
}

} // namespace zt7
