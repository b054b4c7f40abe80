#pragma once
// The few control behaviours the windows rely on beyond plain Qt widgets:
//  - a key-press hook that receives the key code by reference (0 drops the key, Enter is 13);
//  - text boxes whose length limit stops typing but not text set from code;
//  - lists, option buttons and check boxes whose changes made from code raise the same Click as
//    the operator's, so one handler serves both (windows guard against it with loading_controls);
//  - labels that show their text as plain text, always.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <functional>

namespace zt7 {

using KeyPressHandler = std::function<void(int &key)>;

// Calls handler for every typed character of w: the character's code, 13 for Enter, 8 for
// Backspace, 27 for Escape. Keys that type nothing (arrows, function keys) do not reach it.
// When the handler sets the code to 0 the key is dropped; otherwise it goes on to the widget.
void install_key_press(QWidget *w, KeyPressHandler handler);

// The code install_key_press would pass for a key event, or -1 when the key types nothing.
int key_code_of(int qtKey, const QString &text);

// A label whose text is shown as it is. A QLabel left at Qt::AutoText renders whatever looks
// like markup: an instrument answer "<img src=...>" would load that file as an image (a device
// file never ends), "<b>FAIL</b>" would turn bold. Every label of the windows is one of these.
class Label : public QLabel
{
    Q_OBJECT
public:
    explicit Label(const QString &text = QString(), QWidget *parent = nullptr);
};

// Sets Qt::PlainText on every label inside w (w itself included): for widgets that build their
// own labels, such as the input dialog.
void set_plain_text_labels(QWidget *w);

class TextBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit TextBox(QWidget *parent = nullptr);
    explicit TextBox(const QString &text, QWidget *parent = nullptr);
    // The most characters the operator can type; 0 for no limit. setText() is not cut by it.
    void setMaxChars(int n);
    int maxChars() const { return maxChars_; }

private:
    int maxChars_ = 0;
};

class ComboList : public QComboBox
{
    Q_OBJECT
public:
    explicit ComboList(QWidget *parent = nullptr);
    int listIndex() const { return currentIndex(); }
    // Selects item i (-1 for none) and raises Click, as an operator's choice does.
    void setListIndex(int i);

signals:
    // The operator chose an item (also the one already chosen) or code set the index.
    void Click();
};

class OptionButton : public QRadioButton
{
    Q_OBJECT
public:
    explicit OptionButton(const QString &text = QString(), QWidget *parent = nullptr);
    // Selects the button and raises Click, as an operator's click does.
    void select();

signals:
    void Click();
};

class CheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit CheckBox(const QString &text = QString(), QWidget *parent = nullptr);
    int value() const { return isChecked() ? 1 : 0; }
    // 1 ticks, 0 clears; a change raises Click as the operator's does.
    void setValue(int v);

signals:
    void Click();
};

} // namespace zt7
