#pragma once
// Builders that lay a window out as its drawing gives it: each makes one control of a given
// kind in its container, at a rectangle in twips (Left, Top, Width, Height) at the window's
// layout scale (shell/twips.h), with its caption or start text.
//
// What every builder guarantees, so that no window has to remember it:
//  - text is plain text: a label never reads markup, so an instrument answer or a file line
//    shown in it ("<img src=...>", "<b>FAIL</b>") shows as the characters it is;
//  - the control's accessible name is its caption (access-key ampersands removed); a control
//    without a caption takes its tooltip as its name when the tooltip table gives it one;
//  - a fixed caption fits its control: where the window's font needs a few pixels more for it
//    than its drawn width gives, the window's whole layout widens (widen_layout_for).

#include "kit/controls.h"
#include "kit/lamp.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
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

// Places a widget the builders do not make (a menu bar, a toolbar, a chart) in its container at
// a rectangle in twips, at its window's layout scale.
void place_at(QWidget *w, const Twips &at);

// A font the drawing gives its own size in points (a smaller face for a crowded panel, a larger
// one for a readout), grown or shrunk with the window's layout as its own font is.
QFont layout_font(const QWidget *in, QFont font, double points);

// Which side of its caption a check box shows its box on.
enum class BoxSide {
    Left,  // the usual look: box, then caption
    Right, // caption, then box ("Logger Status: [x]")
};

// A label with a fixed caption, or an empty one for a reading.
QLabel *make_label(QWidget *in, const QString &caption, const Twips &at);
// An entry box; maxChars 0 leaves typing unlimited (text set from code is never cut).
TextBox *make_text_box(QWidget *in, const QString &text, int maxChars, const Twips &at);
// A drop-down list with its entries, none of them chosen.
ComboList *make_combo_list(QWidget *in, const QStringList &items, const Twips &at);
// A list box with its entries.
QListWidget *make_list_box(QWidget *in, const QStringList &items, const Twips &at);
// A read-only text area for listings, filled with setPlainText.
QPlainTextEdit *make_listing(QWidget *in, const Twips &at);
// A frame that holds other controls.
QGroupBox *make_frame(QWidget *in, const QString &caption, const Twips &at);
CheckBox *make_check_box(QWidget *in, const QString &caption, const Twips &at, BoxSide box = BoxSide::Left);
OptionButton *make_option_button(QWidget *in, const QString &caption, const Twips &at);
QPushButton *make_button(QWidget *in, const QString &caption, const Twips &at);
// A lamp, light grey.
Lamp *make_lamp(QWidget *in, const Twips &at);

// Text (or caption) colour of a control, such as the red captions of the logger and monitor
// states or the red text of a list.
void set_text_colour(QWidget *w, const QColor &colour);

// A caption as an accessible name: "&Start" reads "Start", "&&" stays one ampersand.
QString accessible_caption(const QString &caption);

} // namespace zt7
