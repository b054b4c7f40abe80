/*
 * Puts a listing on screen through a model that borrows it and a delegate that draws it. The view
 * passes the listing pointer to the model, which reads a line from it when a row's text is asked
 * for and cuts it to a maximum length. The delegate paints that text in equal cells and takes one
 * row size from the model's widest row. Copying skips the model's cut text and reads the selected
 * lines from the listing itself. The listing must therefore stay alive and unchanged until another
 * pointer, or nullptr, is set.
 */
#include "logger/listing_view.h"

#include "kit/fixed_pitch.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace zt7 {

// The listing's lines as list rows: only the rows on screen are ever asked for.
class ListingModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    void setListing(const Listing *listing)
    {
        // The pointer changes between the begin and end calls, so that the view drops its
        // selection and layout of the old rows before asking for new ones.
        beginResetModel();
        listing_ = listing;
        endResetModel();
    }
    const Listing *listing() const { return listing_; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A flat list has rows only under the invalid root index; a row itself has none.
        if (parent.isValid() || !listing_)
            return 0;
        // Qt numbers rows with int, so lines beyond INT_MAX are left out rather than wrapping to a
        // negative count.
        return int(std::min<qsizetype>(listing_->lineCount(), INT_MAX));
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!listing_ || !index.isValid() || role != Qt::DisplayRole)
            return {};
        // The row is not checked against the line count: index() makes valid indexes only for rows
        // below rowCount().
        return shown_line_cut(listing_->line(index.row()), ListingView::kShownChars);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    }

    // The most characters a row shows: the longest line, or the cut and its "…".
    qsizetype widestRow() const
    {
        if (!listing_)
            return 0;
        const qsizetype longest = listing_->longestLine();
        // With a limit of 4096, a longest line of 5000 characters gives 4097, and one of exactly
        // 4096 stays 4096.
        return longest > ListingView::kShownChars ? ListingView::kShownChars + 1 : longest;
    }

private:
    const Listing *listing_ = nullptr;
};

namespace {

// Draws each row one character a cell, so that the instrument's columns line up, and gives every
// row the size of the widest, so that the list never measures its rows one by one.
class ListingDelegate : public QStyledItemDelegate
{
public:
    ListingDelegate(const ListingModel &model, QObject *parent) : QStyledItemDelegate(parent), model_(model)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *widget = opt.widget;
        const QStyle *style = widget ? widget->style() : QApplication::style();
        // The text is taken out while the style draws, otherwise the style would paint it too,
        // under the cells drawn below. It goes back before the text rectangle is asked for, since
        // a style may work that out from the contents.
        const QString text = std::exchange(opt.text, QString());
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget); // background, selection
        opt.text = text;
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);

        // Disabled wins over active, so a disabled box never takes the colours of the active
        // window.
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                                : QPalette::Inactive;
        painter->save();
        // A row can be wider than its rectangle, and the painter is shared with the other rows:
        // the clip holds the text in, and restore() undoes clip, font and pen.
        painter->setClipRect(opt.rect);
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(
            group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        const QFontMetricsF m(opt.font, painter->device());
        // Centres the font's height in the rectangle: top 10, height 20, font height 14 and ascent
        // 11 give 10 + 3 + 11 = 24.
        const qreal baseline = textRect.top() + (textRect.height() - m.height()) / 2 + m.ascent();
        draw_fixed_pitch(*painter, QPointF(textRect.left() + textMargin(widget), baseline), text);
        painter->restore();
    }

    // The index is ignored, so the answer holds for every row, as the uniform item sizes require.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        QStyleOptionViewItem opt = option;
        opt.features |= QStyleOptionViewItem::HasDisplay;
        // One letter stands in for the text, because only the height is taken from the style; the
        // width comes from the cells.
        opt.text = QStringLiteral("M");
        const QWidget *widget = opt.widget;
        const QStyle *style = widget ? widget->style() : QApplication::style();
        const int height = style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget).height();
        const qreal cell = fixed_pitch_cell(QFontMetricsF(opt.font));
        // A cell of 7, a widest row of 100 characters and a margin of 3 give 700 + 6 + 2 = 708
        // pixels.
        const qreal width = cell * qreal(model_.widestRow()) + 2 * textMargin(widget) + 2;
        // The cap comes before the cast, because converting a qreal too large for int is
        // undefined.
        return QSize(int(std::min<qreal>(width, INT_MAX / 2)), height);
    }

private:
    // The room the style leaves on each side of an item's text.
    static int textMargin(const QWidget *widget)
    {
        const QStyle *style = widget ? widget->style() : QApplication::style();
        return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    }

    const ListingModel &model_;
};

} // namespace

ListingView::ListingView(QWidget *parent) : QListView(parent), model_(new ListingModel(this))
{
    setModel(model_);
    // The view does not take ownership of a delegate; the parent given here deletes it.
    setItemDelegate(new ListingDelegate(*model_, this));
    // Every row as high and as wide as any other: the list lays out no row it does not show.
    setUniformItemSizes(true);
    setSpacing(0);
    setWordWrap(false);
    // Rows keep their full width and are reached by scrolling sideways, not shortened to fit the
    // box.
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setAcceptDrops(false);
}

void ListingView::setListing(const Listing *listing)
{
    model_->setListing(listing);
}

qsizetype ListingView::shownLineCount() const
{
    return model_->rowCount();
}

QString ListingView::shownLine(qsizetype i) const
{
    // A row out of range gives an invalid index, for which data() returns nothing, so the result
    // is an empty string.
    return model_->data(model_->index(int(i)), Qt::DisplayRole).toString();
}

bool ListingView::hasSelection() const
{
    return selectionModel()->hasSelection();
}

QString ListingView::selectedText() const
{
    const Listing *listing = model_->listing();
    if (!listing)
        return {};
    std::vector<std::pair<int, int>> spans;
    for (const QItemSelectionRange &range : selectionModel()->selection())
        spans.emplace_back(range.top(), range.bottom());
    // Ranges come in the order they were selected. Sorted, 5–8 and 2–6 become 2–6 and 5–8: rows 2
    // to 6 are copied, next becomes 7, and the second range adds only 7 and 8.
    std::sort(spans.begin(), spans.end());
    QString text;
    int next = 0; // the first row not yet copied: ranges may overlap
    for (const auto &[top, bottom] : spans) {
        for (int row = std::max(top, next); row <= bottom; ++row) {
            text += shown_line(listing->line(row));
            text += QLatin1Char('\n');
        }
        // The maximum matters when a range lies inside an earlier one: after 2–9, the range 3–4
        // must leave next at 10.
        next = std::max(next, bottom + 1);
    }
    return text;
}

void ListingView::copy()
{
    // With nothing selected the clipboard keeps what it held.
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

void ListingView::keyPressEvent(QKeyEvent *event)
{
    // The list would copy only the line with the focus.
    if (event->matches(QKeySequence::Copy)) {
        copy();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void ListingView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copyLines = menu.addAction(tr("&Copy"), this, &ListingView::copy);
    copyLines->setShortcut(QKeySequence::Copy);
    copyLines->setEnabled(hasSelection());
    QAction *all = menu.addAction(tr("Select All"), this, &QAbstractItemView::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(model_->rowCount() > 0);
    // exec() returns only when the menu closes, so the menu can live on the stack.
    menu.exec(event->globalPos());
}

bool ListingView::viewportEvent(QEvent *event)
{
    // The rows have no tooltips of their own: the box's own tooltip shows over them.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (toolTip().isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), toolTip(), viewport());
        // Returning true ends the event here, before the list view asks the delegate for a row's
        // tooltip.
        return true;
    }
    return QListView::viewportEvent(event);
}

} // namespace zt7
