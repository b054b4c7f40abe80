#pragma once
// A window's tooltips as one table: control, English text, Italian text.
//
// English is every window's own default; when the window opens in Italian the Italian texts go
// on, and a row without an Italian text keeps its English one. The texts are applied when the
// window opens, so a language chosen while it is open reaches it the next time it opens.
//
// A control's accessible name stays what it was given: its caption when it has one, otherwise
// the English tooltip of its row. Switching the language changes what the tooltip (and so the
// accessible description) says, never the name a screen reader or a test finds the control by.

#include "core/language.h"

#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>

namespace zt7 {

class TooltipTable
{
public:
    // english may be empty (a control with no English tooltip but an Italian one); italian
    // nullptr or empty keeps the English text in Italian too. Texts are UTF-8. The row takes
    // effect with the next apply().
    void add(QWidget *control, const char *english, const char *italian = nullptr);

    // English: every row's English text. Italian: the Italian text of the rows that have one,
    // leaving the others as they are. Either way a control that has no accessible name yet is
    // named by its row's English text.
    void apply(Language language) const;

    int size() const { return int(rows_.size()); }

private:
    struct Row
    {
        QPointer<QWidget> control;
        QString english;
        QString italian;
    };
    QVector<Row> rows_;
};

} // namespace zt7
