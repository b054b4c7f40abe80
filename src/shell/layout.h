#pragma once
// Builders that lay a window out as its drawing gives it: each makes one control of a given
// kind in its container, at a rectangle in twips (Left, Top, Width, Height), with its caption
// or start text.
//
// What every builder guarantees, so that no window has to remember it:
//  - text is plain text: a label never reads markup, so an instrument answer or a file line
//    shown in it ("<img src=...>", "<b>FAIL</b>") shows as the characters it is;
//  - the control's accessible name is its caption (access-key ampersands removed); a control
//    without a caption takes its tooltip as its name when the tooltip table gives it one.

#include "shell/controls.h"
#include "shell/lamp.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRect>
#include <QStringList>

namespace zt7 {

// A rectangle in twips within its container.
struct Twips
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The pixel rectangle a twips rectangle takes on the screen the layouts were drawn for.
QRect toPixels(const Twips &r);

// Which side of its caption a check box shows its box on.
enum class BoxSide {
    Left,  // the usual look: box, then caption
    Right, // caption, then box ("Logger Status: [x]")
};

// A label with a fixed caption, or an empty one for a reading.
QLabel *makeLabel(QWidget *in, const QString &caption, const Twips &at);
// An entry box; maxChars 0 leaves typing unlimited (text set from code is never cut).
TextBox *makeTextBox(QWidget *in, const QString &text, int maxChars, const Twips &at);
// A drop-down list with its entries, none of them chosen.
ComboList *makeComboList(QWidget *in, const QStringList &items, const Twips &at);
// A list box with its entries.
QListWidget *makeListBox(QWidget *in, const QStringList &items, const Twips &at);
// A read-only text area for listings, filled with setPlainText.
QPlainTextEdit *makeListing(QWidget *in, const Twips &at);
// A frame that holds other controls.
QGroupBox *makeFrame(QWidget *in, const QString &caption, const Twips &at);
CheckBox *makeCheckBox(QWidget *in, const QString &caption, const Twips &at, BoxSide box = BoxSide::Left);
OptionButton *makeOptionButton(QWidget *in, const QString &caption, const Twips &at);
QPushButton *makeButton(QWidget *in, const QString &caption, const Twips &at);
// A lamp, light grey.
Lamp *makeLamp(QWidget *in, const Twips &at);

// Text (or caption) colour of a control, such as the red captions of the logger and monitor
// states or the red text of a list.
void setTextColour(QWidget *w, const QColor &colour);

// A caption as an accessible name: "&Start" reads "Start", "&&" stays one ampersand.
QString accessibleCaption(const QString &caption);

} // namespace zt7
