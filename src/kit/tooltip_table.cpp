/*
 * Collects rows of control and texts, and writes them to the widgets only when a language is
 * applied, so one table serves both.
 */
#include "kit/tooltip_table.h"

namespace zt7 {

void TooltipTable::add(QWidget *control, const char *english, const char *italian)
{
    rows_.push_back({control, QString::fromUtf8(english), italian ? QString::fromUtf8(italian) : QString()});
}

void TooltipTable::apply(Language language) const
{
    for (const Row &row : rows_) {
        // The QPointer turns null once its control is destroyed; the row stays and is skipped.
        if (!row.control)
            continue;
        if (row.control->accessibleName().isEmpty() && !row.english.isEmpty())
            row.control->setAccessibleName(row.english);
        if (language == Language::Italian) {
            if (!row.italian.isEmpty())
                row.control->setToolTip(row.italian);
        } else {
            row.control->setToolTip(row.english);
        }
    }
}

} // namespace zt7
