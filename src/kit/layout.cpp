#include "kit/layout.h"

#include "kit/twips.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QStyle>
#include <QStyleOptionButton>

namespace zt7 {

namespace {

// The pixels a control's fixed caption takes: the text, with the box of a check box or the
// circle of an option button and their gap (what their size hint asks for), or the text within
// the frame and padding of a push button (whose size hint asks for a wide button whatever its
// caption).
int captionWidth(QWidget *w)
{
    if (auto *b = qobject_cast<QPushButton *>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const int around =
            b->width() - b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
        return b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width() + around;
    }
    return w->sizeHint().width();
}

// Places the control in its container and gives it the caption's accessible name. Its place and
// size follow the window's layout scale; a caption the scaled width cannot hold widens the layout.
template <typename W> W *place(W *w, const QString &caption, const Twips &at)
{
    place_at(w, at);
    if (!caption.isEmpty()) {
        w->setAccessibleName(accessible_caption(caption));
        widen_layout_for(w->parentWidget(), at.width, captionWidth(w));
    }
    return w;
}

// A drop-down list as a screen reader sees it. Qt's own reading of a combo box on Linux gives
// the chosen entry as its name (a label is meant to name it through a relation, which our
// tooltip-named lists do not have), so every list would be read as "OFF" or "NONE". Here the
// name is the list's accessible name (its tooltip, or the label that is its buddy) and the
// chosen entry is its value; the drop-down stays its child.
class AccessibleComboList : public QAccessibleWidget
{
public:
    explicit AccessibleComboList(ComboList *c) : QAccessibleWidget(c, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == combo()->view() ? 0 : -1;
    }

private:
    ComboList *combo() const { return static_cast<ComboList *>(widget()); }
};

QAccessibleInterface *comboListAccessible(const QString &, QObject *object)
{
    if (auto *c = qobject_cast<ComboList *>(object))
        return new AccessibleComboList(c);
    return nullptr;
}

} // namespace

void place_at(QWidget *w, const Twips &at)
{
    place_twips(w, at.left, at.top, at.width, at.height);
}

QFont layout_font(const QWidget *in, QFont font, double points)
{
    font.setPointSizeF(points * layout_scale_of(in).y);
    return font;
}

QString accessible_caption(const QString &caption)
{
    QString name;
    name.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&'))
                name += caption.at(++i);
            continue;
        }
        name += caption.at(i);
    }
    return name;
}

QLabel *make_label(QWidget *in, const QString &caption, const Twips &at)
{
    // A Label reads its text as plain text, whatever it holds.
    return place(new Label(caption, in), caption, at);
}

TextBox *make_text_box(QWidget *in, const QString &text, int maxChars, const Twips &at)
{
    auto *b = new TextBox(text, in);
    b->setMaxChars(maxChars);
    // An entry box is named by its tooltip, not by the value it starts with.
    return place(b, QString(), at);
}

ComboList *make_combo_list(QWidget *in, const QStringList &items, const Twips &at)
{
    static const bool named = [] {
        QAccessible::installFactory(comboListAccessible);
        return true;
    }();
    Q_UNUSED(named);
    auto *c = new ComboList(in);
    c->addItems(items);
    c->setCurrentIndex(-1);
    return place(c, QString(), at);
}

QListWidget *make_list_box(QWidget *in, const QStringList &items, const Twips &at)
{
    auto *l = new QListWidget(in);
    l->addItems(items);
    return place(l, QString(), at);
}

QPlainTextEdit *make_listing(QWidget *in, const Twips &at)
{
    auto *t = new QPlainTextEdit(in);
    t->setReadOnly(true);
    t->setLineWrapMode(QPlainTextEdit::NoWrap);
    return place(t, QString(), at);
}

QGroupBox *make_frame(QWidget *in, const QString &caption, const Twips &at)
{
    return place(new QGroupBox(caption, in), caption, at);
}

CheckBox *make_check_box(QWidget *in, const QString &caption, const Twips &at, BoxSide box)
{
    auto *c = new CheckBox(caption, in);
    if (box == BoxSide::Right)
        c->setLayoutDirection(Qt::RightToLeft);
    return place(c, caption, at);
}

OptionButton *make_option_button(QWidget *in, const QString &caption, const Twips &at)
{
    return place(new OptionButton(caption, in), caption, at);
}

QPushButton *make_button(QWidget *in, const QString &caption, const Twips &at)
{
    return place(new QPushButton(caption, in), caption, at);
}

Lamp *make_lamp(QWidget *in, const Twips &at)
{
    return place(new Lamp(in), QString(), at);
}

void set_text_colour(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::ButtonText, colour);
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}

} // namespace zt7
