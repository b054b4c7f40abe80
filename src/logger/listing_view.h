#pragma once
// The listing box: a list of the listing's lines in a fixed-pitch font, read-only, that lays out
// only the lines on screen, so that a listing of many megabytes shows at once and costs no more
// than its bytes and their line index. Lines are selected with the mouse or the keyboard (Ctrl+A
// selects all) and copied with Ctrl+C or the context menu, whole, each followed by a line end.
// A very long line is cut in the box only (it ends in "…"); copying, printing and the files take
// it whole.

#include "jobs/listing.h"

#include <QListView>

namespace zt7 {

class ListingModel;

class ListingView : public QListView
{
    Q_OBJECT
public:
    explicit ListingView(QWidget *parent = nullptr);

    // Shows this listing, which the caller keeps unchanged while it is shown (show nullptr before
    // changing it); nullptr or an empty listing shows none.
    void setListing(const Listing *listing);

    // How many lines the box shows, and line i as it shows it.
    qsizetype shownLineCount() const;
    QString shownLine(qsizetype i) const;

    bool hasSelection() const;
    // The selected lines, whole and in the listing's order, each followed by "\n", each LF of them
    // shown as "␊": what Copy puts on the clipboard.
    QString selectedText() const;
    void copy();

    // The most characters of one line the box lays out.
    static constexpr qsizetype kShownChars = 4096;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    ListingModel *model_ = nullptr;
};

} // namespace zt7
