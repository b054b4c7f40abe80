/*
 * Builds a toolbar from its table and later changes its tooltips; a button is found again only by
 * its position, so both passes must walk the same rows in the same order.
 */
#include "kit/toolbar_table.h"

#include "kit/toolbar_icon.h"

namespace zt7 {

void build_keyed_toolbar(KeyedToolBar &bar, std::span<const ToolbarEntry> table)
{
    for (const ToolbarEntry &e : table) {
        switch (e.kind) {
        case ToolbarEntry::Separator:
            bar.addSeparatorButton();
            break;
        case ToolbarEntry::Spacer:
            bar.addButton(QString(), QString());
            break;
        case ToolbarEntry::Button: {
            // SP_CustomBase marks a row without a picture, so it becomes a null icon and is not
            // looked up.
            const QIcon icon = e.icon == QStyle::SP_CustomBase ? QIcon() : toolbar_icon(e.icon);
            bar.addButton(QString::fromUtf8(e.key), QString::fromUtf8(e.english), icon);
            break;
        }
        }
    }
}

void apply_toolbar_tooltips(KeyedToolBar &bar, std::span<const ToolbarEntry> table, Language language)
{
    int number = 0;
    for (const ToolbarEntry &e : table) {
        // Counted before the kind is checked, since separators and spacers use up numbers too:
        // after two buttons and a separator, the next button is 4.
        ++number;
        if (e.kind != ToolbarEntry::Button)
            continue;
        if (language == Language::Italian) {
            if (e.italian && *e.italian)
                bar.setTooltip(number, QString::fromUtf8(e.italian));
        } else {
            bar.setTooltip(number, QString::fromUtf8(e.english));
        }
    }
}

} // namespace zt7
