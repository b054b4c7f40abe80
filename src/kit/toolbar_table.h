#pragma once
// A window's toolbar as one table, button by button from number 1, separators counted in the
// numbering as the windows' handlers and their tooltip switching count them:
//
//   constexpr ToolbarEntry buttons[] = {
//       toolbar_button("previous", "Move to Previous Plan", "Seleziona il piano precedente",
//                     QStyle::SP_ArrowBack),                                          // 1
//       toolbar_button("next", "Move to Next Plan", "Seleziona il piano sucessivo"),    // 2
//       toolbar_separator(),                                                            // 3
//       ...
//   };
//   build_keyed_toolbar(*barracomando, buttons);                 // English tooltips, the default
//   apply_toolbar_tooltips(*barracomando, buttons, lang);   // when the window opens

#include "core/language.h"
#include "kit/keyed_toolbar.h"

#include <QStyle>

#include <span>

namespace zt7 {

struct ToolbarEntry
{
    enum Kind {
        Button, // a keyed button with its tooltip and picture
        Spacer, // a button without key, picture or tooltip
        Separator,
    };
    Kind kind = Button;
    const char *key = "";
    const char *english = "";
    const char *italian = nullptr;                       // nullptr: the English text in Italian too
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase; // SP_CustomBase: no picture
};

constexpr ToolbarEntry toolbar_button(const char *key, const char *english, const char *italian = nullptr,
                                      QStyle::StandardPixmap icon = QStyle::SP_CustomBase)
{
    return {ToolbarEntry::Button, key, english, italian, icon};
}

constexpr ToolbarEntry toolbar_spacer()
{
    return {ToolbarEntry::Spacer, "", "", nullptr, QStyle::SP_CustomBase};
}

constexpr ToolbarEntry toolbar_separator()
{
    return {ToolbarEntry::Separator, "", "", nullptr, QStyle::SP_CustomBase};
}

// Appends the table's buttons in order, with their English tooltips and pictures (taken from the
// toolbar's style).
void build_keyed_toolbar(KeyedToolBar &bar, std::span<const ToolbarEntry> table);

// Puts the table's tooltips in the language on the buttons it built. English: every keyed
// button's English text. Italian: the Italian text of the buttons that have one; the others keep
// what they show (a tooltip the window switches by itself, such as an open/close file button,
// has no Italian text for this reason). The table must be the one the toolbar was built from.
void apply_toolbar_tooltips(KeyedToolBar &bar, std::span<const ToolbarEntry> table, Language language);

} // namespace zt7
