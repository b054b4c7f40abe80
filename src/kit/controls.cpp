#include "kit/controls.h"

#include <QKeyEvent>
#include <QValidator>

namespace zt7 {

namespace {

class KeyPressFilter : public QObject
{
public:
    KeyPressFilter(QObject *parent, KeyPressHandler h) : QObject(parent), handler_(std::move(h)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false; // shortcuts and access keys are not typing
        int code = key_code_of(ke->key(), ke->text());
        if (code < 0)
            return false;
        handler_(code);
        return code == 0;
    }

private:
    KeyPressHandler handler_;
};

// Refuses typed or pasted text that would make the box longer than its limit. Text put there
// from code (setText) is never cut and counts as acceptable, so the box keeps validating the
// operator's edits afterwards: while such a text is longer than the limit the operator can
// delete from it or overwrite a selection, but not make it longer.
class LengthValidator : public QValidator
{
public:
    LengthValidator(int n, QLineEdit *box) : QValidator(box), n_(n), box_(box), shown_(box->text().size())
    {
        connect(box, &QLineEdit::textChanged, this, [this](const QString &t) { shown_ = t.size(); });
    }
    State validate(QString &input, int &) const override
    {
        // setText() clears the edit history before it validates; any edit of the operator's
        // adds to it first, which is what isModified() reports.
        if (!box_->isModified())
            return Acceptable;
        return input.size() <= qMax<qsizetype>(n_, shown_) ? Acceptable : Invalid;
    }

private:
    int n_;
    QLineEdit *box_;
    qsizetype shown_; // length of the text on show before the edit being validated
};

} // namespace

int key_code_of(int qtKey, const QString &text)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return -1;
    default:
        break;
    }
    if (text.size() == 1 && text.at(0).unicode() >= 32 && text.at(0).unicode() != 127)
        return text.at(0).unicode();
    return -1;
}

void install_key_press(QWidget *w, KeyPressHandler handler)
{
    w->installEventFilter(new KeyPressFilter(w, std::move(handler)));
}

Label::Label(const QString &text, QWidget *parent) : QLabel(parent)
{
    // The format goes first: setText() with a rich-looking text would otherwise lay it out.
    setTextFormat(Qt::PlainText);
    setText(text);
}

void set_plain_text_labels(QWidget *w)
{
    if (auto *own = qobject_cast<QLabel *>(w))
        own->setTextFormat(Qt::PlainText);
    for (QLabel *label : w->findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
}

TextBox::TextBox(QWidget *parent) : QLineEdit(parent) {}

TextBox::TextBox(const QString &text, QWidget *parent) : QLineEdit(text, parent) {}

void TextBox::setMaxChars(int n)
{
    maxChars_ = n;
    delete validator();
    setValidator(n > 0 ? new LengthValidator(n, this) : nullptr);
}

ComboList::ComboList(QWidget *parent) : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, [this] { emit Click(); });
}

void ComboList::setListIndex(int i)
{
    setCurrentIndex(i);
    emit Click();
}

OptionButton::OptionButton(const QString &text, QWidget *parent) : QRadioButton(text, parent)
{
    connect(this, &QAbstractButton::clicked, this, [this] { emit Click(); });
}

void OptionButton::select()
{
    setChecked(true);
    emit Click();
}

CheckBox::CheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    connect(this, &QAbstractButton::clicked, this, [this] { emit Click(); });
}

void CheckBox::setValue(int v)
{
    const bool on = v == 1;
    if (on == isChecked())
        return;
    setChecked(on);
    emit Click();
}

} // namespace zt7
