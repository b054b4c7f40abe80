#include "shell/layout.h"

#include "shell/twips.h"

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
    auto *l = new QLabel(in);
    // Set before the text: a label decides how to read its text when the text arrives.
    l->setTextFormat(Qt::PlainText);
    l->setText(caption);
    return fitCaption(place(l, caption, at), caption);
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
