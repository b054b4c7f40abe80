#include "shell/layout.h"

#include "shell/twips.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>

namespace zt7 {

namespace {

// Places the control and gives it the caption's accessible name.
template <typename W> W *place(W *w, const QString &caption, const Twips &at)
{
    w->setGeometry(toPixels(at));
    if (!caption.isEmpty())
        w->setAccessibleName(accessibleCaption(caption));
    return w;
}

// A fixed caption is never cut: the drawings were made for a narrower system font than most
// desktops have, so where the caption needs more room than its drawing gives, the control grows
// to the right by just what the font needs (its place and height stay as drawn).
template <typename W> W *fitCaption(W *w, const QString &caption)
{
    if (caption.isEmpty())
        return w;
    const int needed = w->sizeHint().width();
    if (needed > w->width()) {
        w->resize(needed, w->height());
        // Grown over a neighbour's edge, it stays in front, so its box can still be clicked.
        w->raise();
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

QRect toPixels(const Twips &r)
{
    return twipsRect(r.left, r.top, r.width, r.height);
}

QString accessibleCaption(const QString &caption)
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

QLabel *makeLabel(QWidget *in, const QString &caption, const Twips &at)
{
    // A Label reads its text as plain text, whatever it holds.
    return fitCaption(place(new Label(caption, in), caption, at), caption);
}

TextBox *makeTextBox(QWidget *in, const QString &text, int maxChars, const Twips &at)
{
    auto *b = new TextBox(text, in);
    b->setMaxChars(maxChars);
    // An entry box is named by its tooltip, not by the value it starts with.
    return place(b, QString(), at);
}

ComboList *makeComboList(QWidget *in, const QStringList &items, const Twips &at)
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

QListWidget *makeListBox(QWidget *in, const QStringList &items, const Twips &at)
{
    auto *l = new QListWidget(in);
    l->addItems(items);
    return place(l, QString(), at);
}

QPlainTextEdit *makeListing(QWidget *in, const Twips &at)
{
    auto *t = new QPlainTextEdit(in);
    t->setReadOnly(true);
    t->setLineWrapMode(QPlainTextEdit::NoWrap);
    return place(t, QString(), at);
}

QGroupBox *makeFrame(QWidget *in, const QString &caption, const Twips &at)
{
    return place(new QGroupBox(caption, in), caption, at);
}

CheckBox *makeCheckBox(QWidget *in, const QString &caption, const Twips &at, BoxSide box)
{
    auto *c = new CheckBox(caption, in);
    if (box == BoxSide::Right)
        c->setLayoutDirection(Qt::RightToLeft);
    return fitCaption(place(c, caption, at), caption);
}

OptionButton *makeOptionButton(QWidget *in, const QString &caption, const Twips &at)
{
    return fitCaption(place(new OptionButton(caption, in), caption, at), caption);
}

QPushButton *makeButton(QWidget *in, const QString &caption, const Twips &at)
{
    return place(new QPushButton(caption, in), caption, at);
}

Lamp *makeLamp(QWidget *in, const Twips &at)
{
    return place(new Lamp(in), QString(), at);
}

void setTextColour(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::ButtonText, colour);
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}

} // namespace zt7
