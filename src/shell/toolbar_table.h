#pragma once
// A window's toolbar as one table, button by button from number 1, separators counted in the
// numbering as the windows' handlers and their tooltip switching count them:
//
//   constexpr ToolbarEntry buttons[] = {
//       toolbarButton("previous", "Move to Previous Plan", "Seleziona il piano precedente",
//                     QStyle::SP_ArrowBack),                                          // 1
//       toolbarButton("next", "Move to Next Plan", "Seleziona il piano sucessivo"),    // 2
//       toolbarSeparator(),                                                            // 3
//       ...
//   };
//   buildToolbar(*barracomando, buttons);                 // English tooltips, the default
//   applyToolbarTooltips(*barracomando, buttons, lang);   // when the window opens

#include "shell/keyed_toolbar.h"
#include "shell/language.h"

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

constexpr ToolbarEntry toolbarButton(const char *key, const char *english, const char *italian = nullptr,
                                     QStyle::StandardPixmap icon = QStyle::SP_CustomBase)
{
    return {ToolbarEntry::Button, key, english, italian, icon};
}

constexpr ToolbarEntry toolbarSpacer()
{
    return {ToolbarEntry::Spacer, "", "", nullptr, QStyle::SP_CustomBase};
}

constexpr ToolbarEntry toolbarSeparator()
{
    return {ToolbarEntry::Separator, "", "", nullptr, QStyle::SP_CustomBase};
}

// Appends the table's buttons in order, with their English tooltips and pictures (taken from the
// toolbar's style).
void buildToolbar(KeyedToolBar &bar, std::span<const ToolbarEntry> table);

// Puts the table's tooltips in the language on the buttons it built. English: every keyed
// button's English text. Italian: the Italian text of the buttons that have one; the others keep
// what they show (a tooltip the window switches by itself, such as an open/close file button,
// has no Italian text for this reason). The table must be the one the toolbar was built from.
void applyToolbarTooltips(KeyedToolBar &bar, std::span<const ToolbarEntry> table, Language language);

} // namespace zt7
