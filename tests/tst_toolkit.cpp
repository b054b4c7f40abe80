// The control behaviours the windows build on: the key-press hook, length limits, Click raised
// by changes made from code, the keyed toolbar, twips geometry and file-dialog filters.

#include "core/text_files.h"
#include "fixtures/full_disk.h"
#include "kit/controls.h"
#include "kit/keyed_toolbar.h"
#include "kit/qt_dialogs.h"
#include "kit/qt_printer.h"
#include "kit/toolbar_icon.h"
#include "kit/twips.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QSaveFile>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using namespace zt7;
using zt7::test::FullDisk;

namespace {

// Types a script into a widget: '\b' is Backspace, '\r' is Enter, anything else its character.
void typeScript(QWidget *w, const QString &script)
{
    // Sends the characters as real key events, so they pass through the widget's key handling and
    // its length limit, which text set from code does not. The keys go out one after another, so a
    // script such as "\bxy" deletes first and then types into what is left.
    for (const QChar c : script) {
        if (c == QLatin1Char('\b'))
            QTest::keyClick(w, Qt::Key_Backspace);
        else if (c == QLatin1Char('\r'))
            QTest::keyClick(w, Qt::Key_Return);
        else
            QTest::keyClick(w, c.toLatin1());
    }
}

} // namespace

// Tests the controls, dialogs, printing helper, pictures and text-file functions through what they
// show, return or leave on disk. Qt Test finds the private slots through the meta-object and runs
// a slot once for each row that the slot of the same name with _data adds, handing the columns
// over by name. The slots build their own widgets, dialogs and temporary folders, so they do not
// depend on results of earlier ones. What they share is the application: its display name, icon
// theme, layout direction and style, and a slot or helper that switches the theme or direction
// puts it back.
class TstToolkit : public QObject
{
    Q_OBJECT

private slots:
    void keyHookOnTextBox_data();
    void keyHookOnTextBox();
    void keyHookOnList();
    void lengthLimit_data();
    void lengthLimit();

    void comboListClick();
    void optionButtonClick();
    void checkBoxClick_data();
    void checkBoxClick();

    void toolbarNumbering_data();
    void toolbarNumbering();
    void toolbarTooltips();
    void toolbarStates();
    void toolbarClick_data();
    void toolbarClick();

    void twipsConversion_data();
    void twipsConversion();
    void fileFilter_data();
    void fileFilter();
    void messageBoxAnswers_data();
    void messageBoxAnswers();
    void inputBoxAnswers_data();
    void inputBoxAnswers();
    void formBoxAnswers_data();
    void formBoxAnswers();

    void dialogsShowPlainText();
    void fileDialogModes_data();
    void fileDialogModes();
    void saveDialogSuffix_data();
    void saveDialogSuffix();
    void plainLabels();
    void printedColumnsLineUp_data();
    void printedColumnsLineUp();

    void toolbarPictures_data();
    void toolbarPictures();
    void toolbarStyleArrows_data();
    void toolbarStyleArrows();
    void toolbarPicturesInAnyOrder_data();
    void toolbarPicturesInAnyOrder();
    void textLines_data();
    void textLines();
    void utf8Check_data();
    void utf8Check();
    void readOnlyTheLinesAsked();
    void overlongLine_data();
    void overlongLine();
    void lineLessFileIsNotReadWhole();
    void appendIsWholeOrNothing();
    void saveAndOverwrite();
    void savesOnAFullDisk_data();
    void savesOnAFullDisk();
};

void TstToolkit::keyHookOnTextBox_data()
{
    // QFETCH looks a column up by name and insists on the same type, so a name or type changed
    // here must change in keyHookOnTextBox() too. The Qt key is kept as an int for that reason and
    // cast back there.
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QList<int>>("codesSeen");
    QTest::addColumn<QString>("after");

    // Typed constants, because a row value must have exactly its column's type: a bare
    // Qt::NoModifier is a Qt::KeyboardModifier, not the Qt::KeyboardModifiers flags the column
    // holds.
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // The box starts as "12" with the cursor at its end; the hook sees 97, the code of 'a', leaves
    // it alone, and the box goes on to insert the letter: "12a".
    QTest::newRow("letter passes") << int(Qt::Key_A) << "a" << none << "12" << false << QList<int>{97}
                                   << "12a";
    // Same Qt key as the row above but code 65, so the hook's number follows the character typed
    // and not the key pressed.
    QTest::newRow("capital letter") << int(Qt::Key_A) << "A" << shift << "" << false << QList<int>{65} << "A";
    QTest::newRow("letter dropped") << int(Qt::Key_A) << "a" << none << "12" << true << QList<int>{97}
                                    << "12";
    QTest::newRow("digit passes") << int(Qt::Key_5) << "5" << none << "" << false << QList<int>{53} << "5";
    QTest::newRow("point dropped") << int(Qt::Key_Period) << "." << none << "1" << true << QList<int>{46}
                                   << "1";
    // Enter reaches the hook as the character 13 although it adds nothing to the text, so a
    // handler can act on it as a finished entry.
    QTest::newRow("Enter is 13") << int(Qt::Key_Return) << "\r" << none << "950" << false << QList<int>{13}
                                 << "950";
    QTest::newRow("keypad Enter is 13")
        << int(Qt::Key_Enter) << "\r" << Qt::KeyboardModifiers(Qt::KeypadModifier) << "950" << false
        << QList<int>{13} << "950";
    // The hook sees 8 and lets it through, and the box deletes the '2' before the cursor.
    QTest::newRow("Backspace is 8") << int(Qt::Key_Backspace) << "\b" << none << "12" << false
                                    << QList<int>{8} << "1";
    // Dropping works on deletion as well as on typing: a filter that zeroes every code it does not
    // list also takes Backspace from the operator, so it has to let 8 pass.
    QTest::newRow("Backspace dropped")
        << int(Qt::Key_Backspace) << "\b" << none << "12" << true << QList<int>{8} << "12";
    // Keys that type nothing never reach the handler, so a filter that drops everything still
    // lets the operator move the cursor and use shortcuts.
    QTest::newRow("arrow not seen") << int(Qt::Key_Left) << "" << none << "12" << true << QList<int>{}
                                    << "12";
    // Ctrl+A carries the text "a" here, yet the hook is not called. The modifier therefore has to
    // be looked at, since the text alone would make this look like a typed letter.
    QTest::newRow("shortcut not seen") << int(Qt::Key_A) << "a" << Qt::KeyboardModifiers(Qt::ControlModifier)
                                       << "12" << true << QList<int>{} << "12";
}

void TstToolkit::keyHookOnTextBox()
{
    QFETCH(int, qtKey);
    QFETCH(QString, keyText);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, start);
    QFETCH(bool, drop);
    QFETCH(QList<int>, codesSeen);
    QFETCH(QString, after);

    TextBox box(start);
    // Puts the cursor after the last character, which the expected texts rely on: a letter is
    // added at the end and Backspace removes the last one.
    box.setCursorPosition(int(start.size()));
    QList<int> seen;
    // The hook gets the code by reference and answers through it: leaving it lets the key go on to
    // the box, setting it to 0 swallows it. The code is recorded before it is cleared, so dropped
    // keys are counted as well.
    install_key_press(&box, [&](int &key) {
        seen << key;
        if (drop)
            key = 0;
    });
    // A click is a press followed by a release, and the expected lists hold one code at most, so
    // the hook must answer the press and stay silent on the release. The text is passed
    // separately, as the rows set it apart from the key.
    QTest::sendKeyEvent(QTest::Click, &box, Qt::Key(qtKey), keyText, modifiers);
    QCOMPARE(seen, codesSeen);
    QCOMPARE(box.text(), after);
}

void TstToolkit::keyHookOnList()
{
    // A list searches its items by the typed letter; a hook that drops keys stops that, so the
    // list changes only by choosing an item.
    for (const bool drop : {false, true}) {
        // A new list for each pass, so neither the hook nor the letters already collected for the
        // search carry over from the pass before.
        ComboList list;
        list.addItems({QStringLiteral("13V"), QStringLiteral("18V")});
        list.setCurrentIndex(0);
        QList<int> seen;
        install_key_press(&list, [&](int &key) {
            seen << key;
            if (drop)
                key = 0;
        });
        // Typed in quick succession, the two keys make up the search text "18", which fits "18V"
        // at index 1 and not "13V" at index 0.
        QTest::keyClicks(&list, QStringLiteral("18"));
        // The hook sees both keys in both passes: dropping the first must not stop the second from
        // being offered.
        QCOMPARE(seen, (QList<int>{'1', '8'}));
        // With the keys dropped, the list stays at index 0, where it was put before the hook was
        // installed.
        QCOMPARE(list.currentIndex(), drop ? 0 : 1);
    }
}

void TstToolkit::lengthLimit_data()
{
    // A limit of 0 stands for no limit. The typed column is a script for typeScript(), so "\b" in
    // it is a Backspace press and "\r" is Enter.
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("fromCode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");

    QTest::newRow("typing stops at the limit") << 3 << ""
                                               << "abcdef"
                                               << "abc";
    QTest::newRow("no limit") << 0 << ""
                              << "abcdef"
                              << "abcdef";
    // The limit binds the operator and not the program: six characters set from code stay although
    // the limit is 3. QLineEdit's own maximum length would cut them.
    QTest::newRow("text from code is not cut") << 3 << "abcdef"
                                               << ""
                                               << "abcdef";
    // At six characters with a limit of 3 the new key is refused, but the text already there is
    // not trimmed to fit.
    QTest::newRow("long text from code blocks typing") << 3 << "abcdef"
                                                       << "g"
                                                       << "abcdef";
    // Two presses take six characters down to four, which is still above 3, so deletion must work
    // while the text is too long and must not jump straight to the limit.
    QTest::newRow("long text from code can be shortened") << 3 << "abcdef"
                                                          << "\b\b"
                                                          << "abcd";
    // One Backspace leaves "abcde", five characters; that is still over 3, so 'x' and 'y' are both
    // refused. Making room for one character is not enough to type one.
    QTest::newRow("shortened, still no growth") << 3 << "abcdef"
                                                << "\bxy"
                                                << "abcde";
    // Three presses leave "a". Then 'x' and 'y' bring it to the limit of 3 and 'z' is refused,
    // giving "axy".
    QTest::newRow("below the limit again, typing resumes") << 3 << "abcd"
                                                           << "\b\b\bxyz"
                                                           << "axy";
    // After 'c' the box is full at three characters; Enter then neither adds to the text nor
    // removes from it.
    QTest::newRow("Enter does not count") << 3 << "ab"
                                          << "c\r"
                                          << "abc";
}

void TstToolkit::lengthLimit()
{
    QFETCH(int, limit);
    QFETCH(QString, fromCode);
    QFETCH(QString, typed);
    QFETCH(QString, after);

    TextBox box;
    // The limit is set before the text, so the text from code arrives while the limit is already
    // in force; the rows with "abcdef" depend on this order.
    box.setMaxChars(limit);
    box.setText(fromCode);
    typeScript(&box, typed);
    QCOMPARE(box.text(), after);
    // Text longer than the limit must not raise the limit that the box reports.
    QCOMPARE(box.maxChars(), limit);
}

void TstToolkit::comboListClick()
{
    ComboList list;
    list.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Chosen before the handler is connected, so this first choice is not among the recorded
    // clicks.
    list.setCurrentIndex(0);
    QList<int> indexInClick; // what the handler sees: the new choice is already made
    // Reads the index back from the list inside the handler instead of taking it from the signal,
    // so a Click raised before the choice is stored would record the old index and fail.
    connect(&list, &ComboList::Click, &list, [&] { indexInClick << list.listIndex(); });

    QTest::keyClick(&list, Qt::Key_Down); // the operator's choice
    QCOMPARE(indexInClick, (QList<int>{1}));

    list.setListIndex(2); // the same from code
    // The whole history is compared, so a second Click for one change, for instance one from the
    // setter and one from the index change under it, would show as an extra entry.
    QCOMPARE(indexInClick, (QList<int>{1, 2}));

    // -1 leaves nothing chosen. That is a change as well, from 2, so it raises Click too.
    list.setListIndex(-1);
    QCOMPARE(indexInClick, (QList<int>{1, 2, -1}));
}

void TstToolkit::optionButtonClick()
{
    // The shared parent is what makes the two buttons one group. They are declared after it and so
    // are destroyed before it, which keeps the parent from deleting objects that live on the
    // stack.
    QWidget group;
    OptionButton first(QStringLiteral("first"), &group);
    OptionButton second(QStringLiteral("second"), &group);
    // New children sit at (0, 0), so without the move the second button would lie on top of the
    // first.
    second.move(0, 30);
    group.show();
    QStringList clicks; // button and its state as its handler sees them
    connect(&first, &OptionButton::Click, &group,
            [&] { clicks << QStringLiteral("first %1").arg(first.isChecked()); });
    connect(&second, &OptionButton::Click, &group,
            [&] { clicks << QStringLiteral("second %1").arg(second.isChecked()); });

    QTest::mouseClick(&first, Qt::LeftButton);
    // One click by the operator gives one entry, with the button already on when its handler runs.
    QCOMPARE(clicks, QStringList{QStringLiteral("first 1")});

    second.select();
    // Going on to the second button switches the first one off, and the first raises no Click for
    // that: the list grows by the entry of the button that was selected.
    QCOMPARE(clicks, (QStringList{QStringLiteral("first 1"), QStringLiteral("second 1")}));
    QVERIFY(!first.isChecked()); // the group stays exclusive when code selects
}

void TstToolkit::checkBoxClick_data()
{
    QTest::addColumn<int>("initial");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("clicks");

    QTest::newRow("operator ticks") << 0 << "operator" << 1 << 1;
    QTest::newRow("operator clears") << 1 << "operator" << 0 << 1;
    QTest::newRow("code ticks") << 0 << "set 1" << 1 << 1;
    QTest::newRow("code clears") << 1 << "set 0" << 0 << 1;
    // Setting a value the box already has raises no Click, so code that refreshes a box from
    // stored data does not run its handler when nothing changed.
    QTest::newRow("code sets the same tick") << 1 << "set 1" << 1 << 0;
    QTest::newRow("code sets the same blank") << 0 << "set 0" << 0 << 0;
}

void TstToolkit::checkBoxClick()
{
    QFETCH(int, initial);
    QFETCH(QString, action);
    QFETCH(int, value);
    QFETCH(int, clicks);

    CheckBox box(QStringLiteral("box"));
    // Set before the handler is connected, so that bringing the box to its starting state does not
    // count as a click.
    box.setChecked(initial == 1);
    box.show();
    QList<int> valueInClick;
    // Stores the value as the handler finds it, which must already be the new one.
    connect(&box, &CheckBox::Click, &box, [&] { valueInClick << box.value(); });

    // Either presses the box with the mouse or sets it from code. For the second, the last
    // character of the action is the value: "set 1" gives 1.
    if (action == QLatin1String("operator"))
        QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
    else
        box.setValue(action.back().digitValue());

    QCOMPARE(box.value(), value);
    QCOMPARE(valueInClick.size(), clicks);
    // The rows without a click leave the list empty, and last() must not be called on an empty
    // list.
    if (clicks > 0)
        QCOMPARE(valueInClick.last(), value);
}

namespace {

// one, separator, two, a button without key, three.
void fillToolbar(KeyedToolBar &bar)
{
    // The calls decide the numbers that the toolbar tests use, counting from 1: "one" is 1, the
    // separator 2, "two" 3, the button without key 4 and "three" 5. A call added or moved here
    // shifts their expected indexes.
    bar.addButton(QStringLiteral("one"), QStringLiteral("First"));
    bar.addSeparatorButton();
    bar.addButton(QStringLiteral("two"), QStringLiteral("Second"));
    bar.addButton(QString(), QString());
    bar.addButton(QStringLiteral("three"), QStringLiteral("Third"));
}

} // namespace

void TstToolkit::toolbarNumbering_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<bool>("isButton");

    QTest::newRow("first") << 1 << "one"
                           << "First" << true;
    // The separator takes number 2 but has no button, key or tooltip, so "two" comes at 3.
    QTest::newRow("separator counted") << 2 << ""
                                       << "" << false;
    QTest::newRow("after the separator") << 3 << "two"
                                         << "Second" << true;
    // Key and tooltip are as empty as the separator's; what tells the two apart is that a button
    // exists here.
    QTest::newRow("button without key") << 4 << ""
                                        << "" << true;
    QTest::newRow("last") << 5 << "three"
                          << "Third" << true;
    // Numbers outside 1 to 5, this one and the 0 below, give empty strings and a null button, so a
    // caller may ask without checking the range first.
    QTest::newRow("past the end") << 6 << ""
                                  << "" << false;
    QTest::newRow("zero") << 0 << ""
                          << "" << false;
}

void TstToolkit::toolbarNumbering()
{
    QFETCH(int, index);
    QFETCH(QString, key);
    QFETCH(QString, tooltip);
    QFETCH(bool, isButton);

    KeyedToolBar bar;
    fillToolbar(bar);
    // The separator and the button without key both count, hence five and not three.
    QCOMPARE(bar.count(), 5);
    QCOMPARE(bar.key(index), key);
    QCOMPARE(bar.tooltip(index), tooltip);
    QCOMPARE(bar.button(index) != nullptr, isButton);
    // The way back from key to number is checked where there is a key. Numbers 2 and 4 both have
    // an empty one, so an empty key could not name a single button.
    if (!key.isEmpty()) {
        QCOMPARE(bar.indexOf(key), index);
        QCOMPARE(bar.button(key), bar.button(index));
    }
}

void TstToolkit::toolbarTooltips()
{
    KeyedToolBar bar;
    fillToolbar(bar);

    // The text is read back from the bar and from the button itself, since it is the button's
    // tooltip that the operator sees.
    bar.setTooltip(3, QStringLiteral("Secondo"));
    QCOMPARE(bar.tooltip(3), QStringLiteral("Secondo"));
    QCOMPARE(bar.button(QStringLiteral("two"))->toolTip(), QStringLiteral("Secondo"));

    // The same change through the key: "three" is number 5, so the text must turn up there.
    bar.setTooltip(QStringLiteral("three"), QStringLiteral("Terzo"));
    QCOMPARE(bar.tooltip(5), QStringLiteral("Terzo"));
    QCOMPARE(bar.tooltip(1), QStringLiteral("First")); // the others keep theirs

    bar.setTooltip(2, QStringLiteral("ignored")); // a separator has none
    QCOMPARE(bar.tooltip(2), QString());
    // An unknown key is ignored. Number 0 is read afterwards because no button has it: the text
    // must not have ended up outside 1 to 5.
    bar.setTooltip(QStringLiteral("missing"), QStringLiteral("ignored"));
    QCOMPARE(bar.tooltip(0), QString());
}

void TstToolkit::toolbarStates()
{
    KeyedToolBar bar;
    fillToolbar(bar);
    bar.show();
    // The tool button that the bar made for the action. The test looks at it as well as at the
    // bar's answers, so a state that is remembered but not shown would fail.
    QToolButton *two = qobject_cast<QToolButton *>(bar.widgetForAction(bar.button(3)));
    QVERIFY(two);

    // Switched off by key and on again by number below: both ways must reach the same button.
    bar.setButtonEnabled(QStringLiteral("two"), false);
    QVERIFY(!bar.isButtonEnabled(3));
    QVERIFY(!two->isEnabled());
    bar.setButtonEnabled(3, true);
    QVERIFY(bar.isButtonEnabled(3));
    QVERIFY(two->isEnabled());

    bar.setButtonVisible(3, false);
    QVERIFY(!bar.isButtonVisible(3));
    QTRY_VERIFY(!two->isVisible());  // the toolbar lays its buttons out when it next can
    QVERIFY(bar.isButtonVisible(5)); // numbering does not shift when a button hides
    QCOMPARE(bar.key(5), QStringLiteral("three"));
    bar.setButtonVisible(QStringLiteral("two"), true);
    QVERIFY(bar.isButtonVisible(3));
    QTRY_VERIFY(two->isVisible());

    // Nothing in this test switched number 4 off, so it is created disabled.
    QVERIFY(!bar.isButtonEnabled(4)); // the button without key is inert
}

void TstToolkit::toolbarClick_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("byOperator");
    QTest::addColumn<int>("expectedIndex"); // 0: no click event

    // 3 and not 2 is expected, because the separator between "one" and "two" is counted.
    QTest::newRow("operator presses") << "two" << true << true << true << 3;
    QTest::newRow("code presses") << "three" << true << true << false << 5;
    QTest::newRow("operator presses a disabled one") << "two" << false << true << true << 0;
    // Pressing from code obeys the same states as the mouse: a disabled button, and in the next
    // row a hidden one, raise nothing.
    QTest::newRow("code presses a disabled one") << "two" << false << true << false << 0;
    QTest::newRow("code presses a hidden one") << "two" << true << false << false << 0;
    // The key is in none of the buttons, so setting its states and clicking it must all pass
    // without an effect or an event.
    QTest::newRow("code presses an unknown key") << "four" << true << true << false << 0;
}

void TstToolkit::toolbarClick()
{
    QFETCH(QString, key);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);
    QFETCH(bool, byOperator);
    QFETCH(int, expectedIndex);

    KeyedToolBar bar;
    fillToolbar(bar);
    bar.show();
    // States are set before the spy listens, and for the unknown key both calls have to return
    // quietly as well.
    bar.setButtonEnabled(key, enabled);
    bar.setButtonVisible(key, visible);
    QSignalSpy spy(&bar, &KeyedToolBar::buttonClick);

    // The mouse needs a real button to press, so a row with an unknown key has to go through
    // click().
    if (byOperator)
        QTest::mouseClick(bar.widgetForAction(bar.button(key)), Qt::LeftButton);
    else
        bar.click(key);

    // 0 can stand for no event because the buttons are numbered from 1.
    if (expectedIndex == 0) {
        QCOMPARE(spy.count(), 0);
    } else {
        QCOMPARE(spy.count(), 1);
        // The event carries the key first and the number second; handlers connected to it rely on
        // that order.
        QCOMPARE(spy.at(0).at(0).toString(), key);
        QCOMPARE(spy.at(0).at(1).toInt(), expectedIndex);
    }
}

void TstToolkit::twipsConversion_data()
{
    QTest::addColumn<int>("twipValue");
    QTest::addColumn<int>("pixels");

    QTest::newRow("zero") << 0 << 0;
    // An inch is 1440 twips and 96 pixels here, so a pixel is 15 twips.
    QTest::newRow("one pixel") << 15 << 1;
    // 7 / 15 is 0.47 and goes to 0; the next row's 8 / 15 is 0.53 and goes to 1. An exact half,
    // 7.5 twips, cannot occur with whole twips.
    QTest::newRow("just under half a pixel") << 7 << 0;
    QTest::newRow("half a pixel rounds up") << 8 << 1;
    QTest::newRow("an inch") << 1440 << 96;
    QTest::newRow("a window width") << 9735 << 649;
    QTest::newRow("parked left of the container") << -15 << -1;
    // The mirror of 8, which gives 1. Adding 7 and dividing would do for 8, (8 + 7) / 15 = 1, but
    // (-8 + 7) / 15 is 0 in C++, so the negative side has to be rounded with its sign.
    QTest::newRow("negative half rounds away") << -8 << -1;
    QTest::newRow("negative inch") << -1440 << -96;
}

void TstToolkit::twipsConversion()
{
    QFETCH(int, twipValue);
    QFETCH(int, pixels);

    QCOMPARE(twips(twipValue), pixels);
    // The row's value goes in as left edge and as height, with constants between them: 30 twips
    // are 2 pixels and 1440 are 96. Mixed-up arguments would therefore show.
    QCOMPARE(twips_rect(twipValue, 30, 1440, twipValue), QRect(pixels, 2, 96, pixels));
    QCOMPARE(twips_size(1440, twipValue), QSize(96, pixels));

    QWidget parent;
    QWidget child(&parent);
    // Left, top, width, height: 1440, 2880 and 720 twips become 96, 192 and 48 pixels. The
    // position is relative to the parent, so a negative left edge puts the child outside it.
    place_twips(&child, twipValue, 1440, 2880, 720);
    QCOMPARE(child.geometry(), QRect(pixels, 96, 192, 48));
    resize_twips(&child, 1440, 15);
    QCOMPARE(child.size(), QSize(96, 1));
}

void TstToolkit::fileFilter_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("qt");

    // The description already shows its pattern in brackets, so the pattern is not added a second
    // time.
    QTest::newRow("log") << "(*.log)|*.log"
                         << "(*.log)";
    QTest::newRow("listing") << "(*.dwl)|*.dwl"
                             << "(*.dwl)";
    // Qt takes the patterns from the brackets, so a description without them gets its pattern
    // appended; left out, the filter would match nothing useful.
    QTest::newRow("description without pattern") << "Log files|*.log"
                                                 << "Log files (*.log)";
    // Patterns are split by semicolons on the left and by spaces in Qt's form.
    QTest::newRow("several patterns") << "Texts|*.txt;*.log"
                                      << "Texts (*.txt *.log)";
    // Descriptions and patterns alternate, so four parts make two filters, which Qt separates with
    // two semicolons.
    QTest::newRow("several pairs") << "(*.log)|*.log|All files|*.*"
                                   << "(*.log);;All files (*.*)";
    // With no description, the brackets stand alone, without a space before them.
    QTest::newRow("pattern only") << "|*.pdf"
                                  << "(*.pdf)";
    QTest::newRow("empty") << ""
                           << "";
}

void TstToolkit::fileFilter()
{
    QFETCH(QString, bar);
    QFETCH(QString, qt);
    QCOMPARE(qt_file_filter(bar), qt);
}

namespace {

// Runs answer on the modal dialog that the next call opens, from inside its event loop.
template <typename DialogType, typename Answer> void answerNextDialog(Answer answer)
{
    // A timer of 0 ms waits for the event loop, and the next loop to run is the one that the
    // blocking dialog call starts. The timer therefore has to be set before that call. The answer
    // is copied into the timer, but what it captures by reference belongs to the test, which is
    // still waiting in the call.
    QTimer::singleShot(0, [answer] {
        // Gives null both when no modal window is open and when one of another type is.
        auto *dialog = qobject_cast<DialogType *>(QApplication::activeModalWidget());
        if (!dialog) {
            // Leave the dialog loop so the test can fail instead of hanging.
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
            // The answer has not run, so the values the test wanted to record keep their starting
            // contents and its comparisons fail.
            return;
        }
        answer(dialog);
    });
}

} // namespace

void TstToolkit::messageBoxAnswers_data()
{
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<MsgIcon>("icon");
    QTest::addColumn<int>("pressed"); // a QMessageBox::StandardButton, or 0 for Escape
    QTest::addColumn<MsgResult>("result");
    QTest::addColumn<int>("shownButtons");
    QTest::addColumn<int>("shownIcon");

    // The button values are single bits, so (ok | cancel) is the set of both and can be compared
    // with the buttons the box reports.
    const int ok = QMessageBox::Ok, cancel = QMessageBox::Cancel, yes = QMessageBox::Yes,
              no = QMessageBox::No;
    QTest::newRow("OK") << MsgButtons::Ok << MsgIcon::None << ok << MsgResult::Ok << ok
                        << int(QMessageBox::NoIcon);
    // A box with nothing but OK answers Ok when it is closed with Escape, so the caller has no
    // further case to handle.
    QTest::newRow("OK, closed") << MsgButtons::Ok << MsgIcon::Stop << 0 << MsgResult::Ok << ok
                                << int(QMessageBox::Critical);
    QTest::newRow("OK of OK/Cancel") << MsgButtons::OkCancel << MsgIcon::Exclamation << ok << MsgResult::Ok
                                     << (ok | cancel) << int(QMessageBox::Warning);
    QTest::newRow("Cancel") << MsgButtons::OkCancel << MsgIcon::None << cancel << MsgResult::Cancel
                            << (ok | cancel) << int(QMessageBox::NoIcon);
    // Closing the box counts as Cancel.
    QTest::newRow("OK/Cancel, closed") << MsgButtons::OkCancel << MsgIcon::None << 0 << MsgResult::Cancel
                                       << (ok | cancel) << int(QMessageBox::NoIcon);
    QTest::newRow("Yes") << MsgButtons::YesNo << MsgIcon::None << yes << MsgResult::Yes << (yes | no)
                         << int(QMessageBox::NoIcon);
    QTest::newRow("No") << MsgButtons::YesNo << MsgIcon::Exclamation << no << MsgResult::No << (yes | no)
                        << int(QMessageBox::Warning);
    // Closing a question counts as No, so the caller goes ahead on nothing but a pressed Yes.
    QTest::newRow("Yes/No, closed") << MsgButtons::YesNo << MsgIcon::None << 0 << MsgResult::No << (yes | no)
                                    << int(QMessageBox::NoIcon);
}

void TstToolkit::messageBoxAnswers()
{
    QFETCH(MsgButtons, buttons);
    QFETCH(MsgIcon, icon);
    QFETCH(int, pressed);
    QFETCH(MsgResult, result);
    QFETCH(int, shownButtons);
    QFETCH(int, shownIcon);

    QtDialogs dialogs;
    QString text, title;
    // -1 is a value that no box reports. Starting from 0 would let the rows expecting
    // QMessageBox::NoIcon pass even if the box was never seen.
    int seenButtons = -1, seenIcon = -1;
    answerNextDialog<QMessageBox>([&](QMessageBox *box) {
        text = box->text();
        title = box->windowTitle();
        seenButtons = int(box->standardButtons());
        seenIcon = int(box->icon());
        // Escape stands for closing the box without choosing a button.
        if (pressed == 0)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(QMessageBox::StandardButton(pressed))->click();
    });
    // Blocks until the answer set up above has closed the box; by the time it returns, the
    // recorded values are filled in.
    const MsgResult answer =
        dialogs.messageBox(QStringLiteral("Vuoi continuare?"), QStringLiteral("ZT7"), buttons, icon);

    QCOMPARE(text, QStringLiteral("Vuoi continuare?"));
    QCOMPARE(title, QStringLiteral("ZT7"));
    QCOMPARE(seenButtons, shownButtons);
    QCOMPARE(seenIcon, shownIcon);
    QCOMPARE(answer, result);
}

void TstToolkit::inputBoxAnswers_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("shownTitle");

    QTest::newRow("typed") << "AutomaticSatelliteLocation" << true << "HOTBIRD"
                           << "HOTBIRD"
                           << "AutomaticSatelliteLocation";
    // An empty typed column means that the operator leaves the entry alone and presses OK, so the
    // proposed text comes back.
    QTest::newRow("proposed text kept") << "Plan" << true << ""
                                        << "ASTRA"
                                        << "Plan";
    // The text typed before cancelling is thrown away and the result is empty. An empty result is
    // also what a cleared entry gives, so the caller cannot tell the two apart.
    QTest::newRow("cancelled") << "Plan" << false << "HOTBIRD"
                               << ""
                               << "Plan";
    // Without a title the box shows the application's display name, which the test sets first.
    QTest::newRow("no title") << "" << true << "X"
                              << "X"
                              << "zt7 toolkit";
}

void TstToolkit::inputBoxAnswers()
{
    QFETCH(QString, title);
    QFETCH(bool, accept);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QFETCH(QString, shownTitle);

    // Set before the box opens, because the row without a title expects this name on it.
    QApplication::setApplicationDisplayName(QStringLiteral("zt7 toolkit"));
    QtDialogs dialogs;
    QString prompt, proposed, seenTitle;
    // The proposed text is read first, since typing replaces the same value.
    answerNextDialog<QInputDialog>([&](QInputDialog *box) {
        prompt = box->labelText();
        proposed = box->textValue();
        seenTitle = box->windowTitle();
        if (!typed.isEmpty())
            box->setTextValue(typed);
        if (accept)
            box->accept();
        else
            box->reject();
    });
    const QString answer =
        dialogs.inputBox(QStringLiteral("Insert Satellite name:"), title, QStringLiteral("ASTRA"));

    QCOMPARE(prompt, QStringLiteral("Insert Satellite name:"));
    QCOMPARE(proposed, QStringLiteral("ASTRA"));
    QCOMPARE(seenTitle, shownTitle);
    QCOMPARE(answer, result);
}

void TstToolkit::formBoxAnswers_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QStringList>("result");
    // The second entry allows five characters, so of "2024-117" the box keeps "2024-"; the first
    // entry's bound of 200 is never reached.
    QTest::newRow("OK") << true << QStringList{"ACME Antenne srl", "2024-"};
    // Cancel leaves the caller's lines as they went in, even though both entries were changed
    // before it.
    QTest::newRow("Cancel") << false << QStringList{"ACME", ""};
}

void TstToolkit::formBoxAnswers()
{
    QFETCH(bool, accept);
    QFETCH(QStringList, result);
    QtDialogs dialogs;
    // Caption, starting text and greatest length. The lines are input and output at once: the box
    // opens with their texts and puts the answers back into them.
    QVector<FormLine> lines = {{QStringLiteral("Customer"), QStringLiteral("ACME"), 200},
                               {QStringLiteral("<b>Job</b> number"), QString(), 5}};
    QString title;
    QStringList names, proposed, captions;
    QList<int> formats, lengths;
    bool buddies = true;
    answerNextDialog<QDialog>([&](QDialog *box) {
        title = box->windowTitle();
        const QList<QLineEdit *> edits = box->findChildren<QLineEdit *>();
        // The names, texts and lengths are gathered in the order of the entries, and the captions
        // in the order of the labels, so the comparisons below also check that the two orders
        // agree.
        for (QLineEdit *edit : edits) {
            names << edit->accessibleName();
            proposed << edit->text();
            lengths << edit->maxLength();
        }
        for (const QLabel *label : box->findChildren<QLabel *>()) {
            captions << label->text();
            formats << int(label->textFormat());
            // A label's buddy is the entry it belongs to. One label without an entry of this box
            // is enough to turn the flag false, and it stays false.
            buddies = buddies && edits.contains(qobject_cast<QLineEdit *>(label->buddy()));
        }
        // With any other number of entries, nothing is indexed; the box still closes and the
        // comparisons of the lists report the difference.
        if (edits.size() == 2) {
            edits[0]->setText(QStringLiteral("ACME Antenne srl"));
            QTest::keyClicks(edits[1], QStringLiteral("2024-117")); // typed as the operator types
        }
        if (accept)
            box->accept();
        else
            box->reject();
    });
    // Returns whether OK was pressed. The texts alone would not say so, as OK on unchanged entries
    // leaves the same lines.
    const bool answered = dialogs.formBox(QStringLiteral("Report"), lines);

    QCOMPARE(title, QStringLiteral("Report"));
    // Each entry box under its caption, shown as plain text and known by it.
    QCOMPARE(captions, (QStringList{"Customer", "<b>Job</b> number"}));
    QCOMPARE(formats, (QList<int>{int(Qt::PlainText), int(Qt::PlainText)}));
    QVERIFY(buddies);
    QCOMPARE(names, captions);
    QCOMPARE(proposed, (QStringList{"ACME", ""}));
    QCOMPARE(lengths, (QList<int>{200, 5}));
    QCOMPARE(answered, accept);
    QCOMPARE((QStringList{lines[0].text, lines[1].text}), result);
}

void TstToolkit::dialogsShowPlainText()
{
    // What a box says may quote the instrument: markup in it is shown as typed, never rendered
    // (an <img> would load its file, and /dev/zero never ends).
    QtDialogs dialogs;
    // Neither this nor the empty text below can match what is expected, so the test fails if the
    // box was never seen.
    int format = -1;
    QString shown;
    answerNextDialog<QMessageBox>([&](QMessageBox *box) {
        format = int(box->textFormat());
        shown = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    dialogs.messageBox(QStringLiteral("<img src=\"/dev/zero\">"), QStringLiteral("Error"));
    QCOMPARE(format, int(Qt::PlainText));
    QCOMPARE(shown, QStringLiteral("<img src=\"/dev/zero\">"));

    QList<int> formats;
    QString proposed;
    answerNextDialog<QInputDialog>([&](QInputDialog *box) {
        // Looks at every label in the box, so the prompt is covered without knowing which label
        // holds it.
        for (const QLabel *label : box->findChildren<QLabel *>())
            formats << int(label->textFormat());
        proposed = box->textValue();
        box->accept();
    });
    const QString typed = dialogs.inputBox(QStringLiteral("<b>FAIL</b>"), QStringLiteral("Plan"),
                                           QStringLiteral("<img src=\"/dev/zero\">"));
    // Needed before the next comparison: with no labels found, two empty lists would be equal and
    // prove nothing.
    QVERIFY(!formats.isEmpty());
    // Builds a list of the same length filled with plain text, so a single label in another format
    // makes the two differ.
    QCOMPARE(formats, QList<int>(formats.size(), int(Qt::PlainText)));
    QCOMPARE(proposed, QStringLiteral("<img src=\"/dev/zero\">"));
    QCOMPARE(typed, QStringLiteral("<img src=\"/dev/zero\">"));
}

void TstToolkit::fileDialogModes_data()
{
    QTest::addColumn<FileDialogKind>("kind");
    QTest::addColumn<bool>("existing"); // run.log is there
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("questions"); // overwrite questions asked (each answered No)
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<int>("acceptMode");

    const int open = QFileDialog::AcceptOpen, save = QFileDialog::AcceptSave;
    const int existingFile = QFileDialog::ExistingFile, anyFile = QFileDialog::AnyFile;
    // The last two numbers are what the dialog must be set to: existing files or any name, and
    // opening or saving.
    QTest::newRow("open, existing file")
        << FileDialogKind::Open << true << "run.log" << true << "run.log" << 0 << existingFile << open;
    // The dialog tells the operator about the missing file in a box with just OK. That is not an
    // overwrite question, so the count stays 0.
    QTest::newRow("open, new name refused")
        << FileDialogKind::Open << false << "run.log" << false << "" << 0 << existingFile << open;
    // Opening is combined with any name: the dialog acts as an open dialog but takes a file that
    // is not there yet.
    QTest::newRow("log: new name taken")
        << FileDialogKind::OpenOrNew << false << "run.log" << true << "run.log" << 0 << anyFile << open;
    QTest::newRow("log: existing file taken, no question")
        << FileDialogKind::OpenOrNew << true << "run.log" << true << "run.log" << 0 << anyFile << open;
    QTest::newRow("save, new name") << FileDialogKind::Save << false << "run.log" << true << "run.log" << 0
                                    << anyFile << save;
    // The typed name "run" comes back as "run.log", taking its ending from the filter.
    QTest::newRow("save, new name without extension gets it")
        << FileDialogKind::Save << false << "run" << true << "run.log" << 0 << anyFile << save;
    // The one question is answered No, so the dialog is not accepted and no name is chosen.
    QTest::newRow("save, existing file: asked")
        << FileDialogKind::Save << true << "run.log" << false << "" << 1 << anyFile << save;
    // "run" itself does not exist, but "run.log" does. A question here shows that the ending is
    // added before the dialog looks for the file; the other way round, the file would be replaced
    // unasked.
    QTest::newRow("save, existing file typed without extension: asked")
        << FileDialogKind::Save << true << "run" << false << "" << 1 << anyFile << save;
}

void TstToolkit::fileDialogModes()
{
    QFETCH(FileDialogKind, kind);
    QFETCH(bool, existing);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, chosen);
    QFETCH(int, questions);
    QFETCH(int, fileMode);
    QFETCH(int, acceptMode);

    // A new folder for each row, so run.log exists in it just when the row asks for that.
    QTemporaryDir dir;
    if (existing)
        QVERIFY(overwrite_text_file(dir.filePath(QStringLiteral("run.log")), "row\r\n"));
    // The whole path is given, which settles both the folder the dialog opens in and the name
    // standing in its entry.
    const std::unique_ptr<QFileDialog> dialog =
        make_file_dialog(kind, QStringLiteral("(*.log)|*.log"), dir.filePath(typed));
    QCOMPARE(int(dialog->fileMode()), fileMode);
    QCOMPARE(int(dialog->acceptMode()), acceptMode);
    QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("(*.log)")});
    // Only the save dialog asks before overwriting, and it is Qt's own, which asks about the name
    // with its extension.
    const bool save = kind == FileDialogKind::Save;
    // Turned off for a file that may be opened or newly made, where choosing an existing one
    // replaces nothing. The plain open dialog leaves the option alone.
    QCOMPARE(dialog->testOption(QFileDialog::DontConfirmOverwrite), kind == FileDialogKind::OpenOrNew);
    QCOMPARE(dialog->testOption(QFileDialog::DontUseNativeDialog), save);
    QCOMPARE(dialog->defaultSuffix(), save ? QStringLiteral("log") : QString());

    // The real dialog, shown without a modal loop, is pressed as the operator presses Open or
    // Save with the name typed in. A question about overwriting is a Yes/No box: it is counted
    // and answered No (the open dialog's box about a missing file only has OK).
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // accept() below does not return while a message box is open, so the counting and answering is
    // left to a timer that runs in that box's own loop.
    int asked = 0;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // A box without a No button gives null here, which is how the two kinds of box are
            // told apart.
            if (QAbstractButton *no = box->button(QMessageBox::No)) {
                ++asked;
                no->click();
            } else {
                // The box has to be closed in any case, or accept() would never return.
                box->reject();
            }
        }
    });
    guard.start(0);
    // QFileDialog makes accept() protected, so it is reached through QDialog, where it is public.
    // Being virtual, it still runs the file dialog's version with its checks and questions.
    static_cast<QDialog *>(dialog.get())->accept(); // the Open or Save button
    guard.stop();
    QCOMPARE(asked, questions);
    // A refused name leaves the dialog open, and its result is then not Accepted.
    QCOMPARE(dialog->result() == QDialog::Accepted, accepted);
    if (accepted)
        QCOMPARE(dialog->selectedFiles(), QStringList{dir.filePath(chosen)});
    dialog->hide();
}

void TstToolkit::saveDialogSuffix_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("listing") << "(*.dwl)|*.dwl"
                             << "dwl";
    QTest::newRow("PDF") << "(*.pdf)|*.pdf"
                         << "pdf";
    // A name can take a single ending, so the first of the patterns supplies it.
    QTest::newRow("several patterns: the first") << "Logs (*.log)|*.log;*.txt"
                                                 << "log";
    // A wildcard in place of the extension gives no ending to add, so a typed name stays as it is.
    QTest::newRow("any file") << "All files|*.*"
                              << "";
    QTest::newRow("no pattern") << "All files|*"
                                << "";
}

// The real save dialog of each filter, as the windows get it.
void TstToolkit::saveDialogSuffix()
{
    QFETCH(QString, filter);
    QFETCH(QString, suffix);
    // No path is proposed here: the ending must come from the filter and not from a name.
    const std::unique_ptr<QFileDialog> dialog = make_file_dialog(FileDialogKind::Save, filter, QString());
    QCOMPARE(dialog->defaultSuffix(), suffix);
    QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite));
}

void TstToolkit::plainLabels()
{
    QWidget parent;
    // The label sets itself to plain text when it is made; the test has not yet called anything on
    // the parent.
    Label label(QStringLiteral("<b>FAIL</b>"), &parent);
    QCOMPARE(label.textFormat(), Qt::PlainText);
    QCOMPARE(label.text(), QStringLiteral("<b>FAIL</b>"));
    // An ordinary QLabel starts out guessing the format from its text and would render these tags.
    // The parent owns it and deletes it.
    auto *own = new QLabel(QStringLiteral("<i>x</i>"), &parent);
    set_plain_text_labels(&parent);
    QCOMPARE(own->textFormat(), Qt::PlainText);
}

void TstToolkit::printedColumnsLineUp_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("printed");

    // The page as createdoc sends it: a TAB, then the cells joined by TAB. Dates and times are
    // eight characters wide, the widest cell here: the stop is ten characters.
    QTest::newRow("measurement page")
        << QStringList{"", "\tDATE\tTIME\tFR", "\t01/02/24\t10:11:12\t1450.0"}
        << QStringList{"", "          DATE      TIME      FR", "          01/02/24  10:11:12  1450.0"};
    // The widest cell has one character, but the columns do not get narrower than eight: 'a'
    // stands at column 8 and 'b' at 16, counted from 0.
    QTest::newRow("short cells: every eight") << QStringList{"\ta\tb"} << QStringList{"        a       b"};
    // The widest cell, "11778.3000", has ten characters, and two more keep columns apart: a stop
    // every twelve. "x" is therefore followed by eleven spaces and the long cell by two.
    QTest::newRow("a long cell widens every column")
        << QStringList{"x\tMER", "11778.3000\t9.5"} << QStringList{"x           MER", "11778.3000  9.5"};
    QTest::newRow("lines without TAB stay") << QStringList{"LISTING 1", ""} << QStringList{"LISTING 1", ""};
}

void TstToolkit::printedColumnsLineUp()
{
    QFETCH(QStringList, lines);
    // QTEST fetches the "printed" column itself and compares with it, which is why the column has
    // no QFETCH.
    QTEST(expand_tab_stops(lines), "printed");
}

void TstToolkit::toolbarPictures_data()
{
    QTest::addColumn<int>("picture");
    // Every picture the program's toolbars show.
    for (const QStyle::StandardPixmap p : {QStyle::SP_ArrowBack,
                                           QStyle::SP_ArrowForward,
                                           QStyle::SP_ArrowUp,
                                           QStyle::SP_ArrowDown,
                                           QStyle::SP_BrowserReload,
                                           QStyle::SP_ComputerIcon,
                                           QStyle::SP_DialogDiscardButton,
                                           QStyle::SP_DialogResetButton,
                                           QStyle::SP_DialogSaveButton,
                                           QStyle::SP_DirIcon,
                                           QStyle::SP_DriveCDIcon,
                                           QStyle::SP_DriveDVDIcon,
                                           QStyle::SP_DriveHDIcon,
                                           QStyle::SP_DriveNetIcon,
                                           QStyle::SP_FileDialogContentsView,
                                           QStyle::SP_FileDialogDetailedView,
                                           QStyle::SP_FileDialogListView,
                                           QStyle::SP_FileDialogNewFolder,
                                           QStyle::SP_FileIcon,
                                           QStyle::SP_MediaPlay,
                                           QStyle::SP_MediaSeekForward,
                                           QStyle::SP_MediaStop,
                                           QStyle::SP_MediaVolume,
                                           QStyle::SP_TrashIcon})
        QTest::addRow("%d", int(p)) << int(p);
}

// The picture the style draws where no icon theme has one.
static QIcon style_picture(QStyle::StandardPixmap picture)
{
    // The theme name belongs to the whole application, so it is kept and put back; otherwise later
    // pictures would be looked up in a theme that does not exist.
    const QString theme = QIcon::themeName();
    QIcon::setThemeName(QStringLiteral("zt7-no-such-theme"));
    // Asked for while the made-up theme is set, so the style finds no theme icon and falls back to
    // its own image.
    const QIcon styles = QApplication::style()->standardIcon(picture);
    QIcon::setThemeName(theme);
    return styles;
}

// The toolbar pictures, read by name, are the images the style draws where no icon theme has one.
void TstToolkit::toolbarPictures()
{
    QFETCH(int, picture);
    const auto sp = QStyle::StandardPixmap(picture);
    const QIcon styles = style_picture(sp);
    const QIcon ours = toolbar_icon(sp);
    QVERIFY(!ours.isNull());
    // The same sizes must be on offer, because Qt chooses the image to draw by them.
    QCOMPARE(ours.availableSizes(), styles.availableSizes());
    const int toolbarSize = QApplication::style()->pixelMetric(QStyle::PM_ToolBarIconSize);
    // The toolbar's size depends on the style and may fall between the sizes there are images for,
    // so scaling is compared as well.
    for (const int size : {16, toolbarSize, 32}) {
        // Both are brought to one pixel format, since images in different formats can differ
        // although they look alike.
        const QImage a = ours.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage b = styles.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        // Two null images would be equal, so the comparison needs at least one that is known to
        // hold something.
        QVERIFY(!a.isNull());
        QCOMPARE(a, b);
    }
}

void TstToolkit::toolbarStyleArrows_data()
{
    QTest::addColumn<int>("picture");
    // The direction can reach the style in two ways: inside the option passed to it, or, without
    // an option, from the application.
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<bool>("inOption");
    QTest::newRow("horizontal") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << false << false;
    QTest::newRow("horizontal, right to left option")
        << int(QStyle::SP_ToolBarHorizontalExtensionButton) << true << true;
    QTest::newRow("horizontal, program right to left")
        << int(QStyle::SP_ToolBarHorizontalExtensionButton) << true << false;
    QTest::newRow("vertical") << int(QStyle::SP_ToolBarVerticalExtensionButton) << false << false;
    QTest::newRow("vertical, right to left option")
        << int(QStyle::SP_ToolBarVerticalExtensionButton) << true << true;
    // A picture the style does not read itself is the base style's.
    QTest::newRow("other picture") << int(QStyle::SP_TitleBarCloseButton) << false << false;
}

// The program's style draws the extension buttons' arrows as the style underneath it does, in
// every size the style has them and both ways round.
void TstToolkit::toolbarStyleArrows()
{
    QFETCH(int, picture);
    QFETCH(bool, rightToLeft);
    QFETCH(bool, inOption);
    const auto sp = QStyle::StandardPixmap(picture);
    const Qt::LayoutDirection direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    const Qt::LayoutDirection programs = QGuiApplication::layoutDirection();
    // With an option, the application's direction is left alone, so a right-to-left row passes
    // just when the option is what decides.
    if (!inOption)
        QGuiApplication::setLayoutDirection(direction);
    QStyleOption option;
    option.direction = direction;
    const QStyleOption *given = inOption ? &option : nullptr;

    // Two separate instances of the application's current style: one is used plain, the other is
    // handed to ToolbarStyle, which is compared with the first.
    std::unique_ptr<QStyle> plain(QStyleFactory::create(QApplication::style()->name()));
    QVERIFY(plain);
    ToolbarStyle ours(QStyleFactory::create(QApplication::style()->name()));
    const QIcon a = ours.standardIcon(sp, given);
    const QIcon b = plain->standardIcon(sp, given);
    // Put back before the icons are compared, because a failing check leaves the function at once
    // and would leave later tests with the changed direction.
    QGuiApplication::setLayoutDirection(programs);
    QVERIFY(!a.isNull());
    // Without any sizes the loop below would run no comparison at all.
    QVERIFY(!b.availableSizes().isEmpty());
    QCOMPARE(a.availableSizes(), b.availableSizes());
    for (const QSize &size : b.availableSizes()) {
        const QImage ai = a.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage bi = b.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!ai.isNull());
        QCOMPARE(ai, bi);
        // The greyed version is asked for separately, as a disabled extension button would show
        // it.
        const QImage ad = a.pixmap(size, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage bd = b.pixmap(size, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(ad, bd);
    }
    // The two directions are different pictures, so a wrong choice would show above.
    if (sp == QStyle::SP_ToolBarHorizontalExtensionButton) {
        QStyleOption other;
        other.direction = rightToLeft ? Qt::LeftToRight : Qt::RightToLeft;
        QVERIFY(ours.standardIcon(sp, &other).pixmap(16).toImage() != a.pixmap(16).toImage());
    }
}

void TstToolkit::toolbarPicturesInAnyOrder_data()
{
    QTest::addColumn<int>("picture");
    // One picture for each set of sizes the style has its images in.
    QTest::newRow("16, 32 and 128") << int(QStyle::SP_ArrowDown);
    QTest::newRow("16 and 32") << int(QStyle::SP_MediaPlay);
    QTest::newRow("24 and 32") << int(QStyle::SP_BrowserReload);
    QTest::newRow("16 only") << int(QStyle::SP_ComputerIcon);
}

// A toolbar picture reads its images as draws need them; whatever was drawn before, a draw shows
// what the style's own icon shows, in both modes, as a pixmap, painted or on a screen of twice
// the pixels.
void TstToolkit::toolbarPicturesInAnyOrder()
{
    QFETCH(int, picture);
    const auto sp = QStyle::StandardPixmap(picture);
    const QIcon styles = style_picture(sp);
    const auto image = [](const QPixmap &pixmap) {
        return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    };

    // Painted first, into a rectangle taller than wide: the picture is fitted into its width.
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
        // A new icon for each mode, so that painting is the first thing asked of it and no earlier
        // draw has read an image.
        const QIcon ours = toolbar_icon(sp);
        QImage a(20, 100, QImage::Format_ARGB32);
        // Both images start from the same transparent pixels, so a difference between them can
        // come from the painting alone.
        a.fill(Qt::transparent);
        QImage b = a;
        {
            // The inner block ends both painters before the images are compared.
            QPainter pa(&a);
            ours.paint(&pa, a.rect(), Qt::AlignCenter, mode);
            QPainter pb(&b);
            styles.paint(&pb, b.rect(), Qt::AlignCenter, mode);
        }
        QVERIFY(a != QImage(b.size(), b.format()));
        QCOMPARE(a, b);
    }

    // Sizes asked in an order where the image a size needs is not the one read for the size
    // before it: the toolbar's first, as the first paint asks.
    const QIcon ours = toolbar_icon(sp);
    // Asked of the style, not fixed, so the sequence below begins with the size a real toolbar
    // draws first.
    const int toolbar = QApplication::style()->pixelMetric(QStyle::PM_ToolBarIconSize);
    for (const QSize &size :
         {QSize(toolbar, toolbar), QSize(16, 16), QSize(128, 128), QSize(toolbar, toolbar), QSize(20, 100)}) {
        // Compared apart from the pixels, because the actual size is what a layout goes by; for
        // 128 it need not be 128 if the largest image is smaller.
        QCOMPARE(ours.actualSize(size), styles.actualSize(size));
        // One icon serves all sizes and both modes here, so an image kept from an earlier request
        // and wrongly used again would show up as a difference.
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            const QImage a = image(ours.pixmap(size, mode));
            QVERIFY(!a.isNull());
            QCOMPARE(a, image(styles.pixmap(size, mode)));
        }
    }
    // The same picture asked at a device pixel ratio of 2, in a fresh icon and in the one above.
    for (const QIcon &icon : {toolbar_icon(sp), ours}) {
        // At a ratio of 2 the picture needs twice the pixels each way, so a larger image may be
        // wanted than for the same size at a ratio of 1.
        const QPixmap a = icon.pixmap(QSize(toolbar, toolbar), 2.0);
        const QPixmap b = styles.pixmap(QSize(toolbar, toolbar), 2.0);
        // The ratio is checked by itself: the same pixels with another ratio would be drawn at
        // another size.
        QCOMPARE(a.devicePixelRatio(), b.devicePixelRatio());
        QCOMPARE(image(a), image(b));
    }
}

void TstToolkit::textLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("more");

    QTest::newRow("CR LF") << QByteArray("a\tb\r\nc\r\n") << 10 << QStringList{"a\tb", "c"} << false;
    QTest::newRow("LF") << QByteArray("a\nb\n") << 10 << QStringList{"a", "b"} << false;
    // A lone CR ends a line too, and the last line counts although nothing ends it.
    QTest::newRow("CR only") << QByteArray("a\rb\rc") << 10 << QStringList{"a", "b", "c"} << false;
    // Read from the left: "a" up to the CR, an empty line up to the second CR, "b" up to the LF,
    // an empty line up to the CR LF, then "c". The CR LF pair is one end, not two.
    QTest::newRow("mixed, empty line kept")
        << QByteArray("a\r\rb\n\r\nc") << 10 << QStringList{"a", "", "b", "", "c"} << false;
    QTest::newRow("last line cut short") << QByteArray("01/02/24\t10:11:12\r\n01/02/24\t10:1") << 10
                                         << QStringList{"01/02/24\t10:11:12", "01/02/24\t10:1"} << false;
    QTest::newRow("empty file") << QByteArray() << 10 << QStringList{} << false;
    // Two of three lines are given and bytes remain after them, so more is set. In the next row
    // the limit is reached too, but nothing follows, and more stays false.
    QTest::newRow("limit reached, more follows")
        << QByteArray("a\r\nb\r\nc\r\n") << 2 << QStringList{"a", "b"} << true;
    QTest::newRow("limit equals the lines")
        << QByteArray("a\r\nb\r\n") << 2 << QStringList{"a", "b"} << false;
    QTest::newRow("UTF-8") << QByteArray("Citt\xc3\xa0\r\n\xc2\xb0") << 10
                           << QStringList{QStringLiteral("Citt\u00e0"), QStringLiteral("\u00b0")} << false;
    // The last byte cannot be UTF-8, and that decides for the whole text: the two bytes that gave
    // one letter in the row above now give two characters in the first line, although they are
    // valid by themselves.
    QTest::newRow("not UTF-8: Latin-1 throughout")
        << QByteArray("Citt\xc3\xa0\r\nPi\xf9") << 10
        << QStringList{QStringLiteral("Citt\u00c3\u00a0"), QStringLiteral("Pi\u00f9")} << false;
}

void TstToolkit::textLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxLines);
    QFETCH(QStringList, lines);
    QFETCH(bool, more);

    const TextLines split = split_text_lines(bytes, maxLines);
    QCOMPARE(split.lines, lines);
    QCOMPARE(split.more, more);

    // The file reader gives the same lines, also when its blocks end inside a CR LF.
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("t.log"));
    QVERIFY(overwrite_text_file(name, bytes));
    // The bound of 1 MB for a line is far above any row here, so it plays no part in the result.
    const TextLines read = read_text_lines(name, maxLines, 1 << 20);
    QVERIFY(read.opened);
    QCOMPARE(read.lines, lines);
    QCOMPARE(read.more, more);
    // Overlong holds the number of the line that was too long, counted from 1, so 0 means there
    // was none.
    QCOMPARE(read.overlong, 0);

    // Kept as bytes, they split into the same lines, and say how they are read.
    const TextBytes raw = read_text_bytes(name, maxLines, 1 << 20);
    QVERIFY(raw.opened);
    // The bytes may stop where the asked lines end, so the lines are compared and not the bytes
    // with the whole file.
    QCOMPARE(split_text_lines(raw.bytes, maxLines).lines, lines);
    QCOMPARE(raw.more, more);
    // A text that had to be read as Latin-1 differs from its UTF-8 decoding, where broken bytes
    // become replacement characters; equality therefore tells which way decode_text() went.
    QCOMPARE(raw.utf8, decode_text(raw.bytes) == QString::fromUtf8(raw.bytes));
}

void TstToolkit::utf8Check_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");

    // The check runs in blocks of 64 KB: characters across their borders, errors beyond the first.
    const QByteArray block(1 << 16, 'a');
    QTest::newRow("ASCII") << QByteArray("plain") << true;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("two bytes across a block border")
        << block.left((1 << 16) - 1) + "\xc3\xa0" + block << true;
    // Two of the four bytes end the first block and two begin the second, so a check that took
    // each block alone would find both halves broken.
    QTest::newRow("four bytes across a block border")
        << block.left((1 << 16) - 2) + "\xf0\x9f\x98\x80" << true;
    // The wrong byte sits at offset 131072, so a check that stopped after the first or second
    // block would miss it.
    QTest::newRow("bad byte in the third block") << block + block + "\xff" << false;
    // The two bytes begin a character of three. At a block border the rest could still follow, but
    // at the end of the text the piece counts as an error.
    QTest::newRow("cut short at the end") << block + "\xe6\x97" << false;
    // The literal is in two parts because a \x escape takes in all hex digits that follow, and 'b'
    // is one.
    QTest::newRow("lone continuation byte") << QByteArray("a\x80"
                                                          "b")
                                            << false;
}

void TstToolkit::utf8Check()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QCOMPARE(is_utf8(bytes), utf8);
    // Stateless, so that a character cut off at the end is an error; by default the decoder would
    // keep its bytes and wait for more.
    QStringDecoder whole(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Turning the result into a QString is what runs the decoding, so hasError() has to be asked
    // after this line.
    const QString decoded = whole.decode(bytes);
    QCOMPARE(!whole.hasError(), utf8); // as one decoding of the whole says
}

void TstToolkit::readOnlyTheLinesAsked()
{
    // Three lines of 1 MB each, the first block ending between the CR and the LF of line one.
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("big.log"));
    // One byte short of 1 MB, which makes the CR the last byte of the first megabyte and the LF
    // the first of the second.
    QByteArray line((1 << 20) - 1, 'x');
    const QByteArray bytes = line + "\r\n" + line + "\r\n" + line + "\r\n";
    QVERIFY(overwrite_text_file(name, bytes));
    const TextLines two = read_text_lines(name, 2, 1 << 20);
    QCOMPARE(two.lines.size(), 2);
    // The exact length shows that no CR or LF of a split pair was left on the line or taken as an
    // extra one.
    QCOMPARE(two.lines[1].size(), line.size());
    QVERIFY(two.more);
    // A file that cannot be opened is reported through opened; an empty result alone could also be
    // an empty file.
    QVERIFY(!read_text_lines(dir.filePath(QStringLiteral("missing.log")), 2, 1 << 20).opened);
}

void TstToolkit::overlongLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("overlong");
    QTest::addColumn<bool>("more");

    // Every row reads with lines of at most four bytes.
    QTest::newRow("lines at the bound, ends not counted")
        << QByteArray("abcd\r\nefgh\nijkl\rmnop") << 10 << QStringList{"abcd", "efgh", "ijkl", "mnop"} << 0
        << false;
    QTest::newRow("second line one byte over")
        << QByteArray("abcd\r\nefghi\r\nxy\r\n") << 10 << QStringList{"abcd"} << 2 << false;
    QTest::newRow("no line end at all") << QByteArray("abcdefgh") << 10 << QStringList{} << 1 << false;
    QTest::newRow("after a lone CR") << QByteArray("ab\rcdefg") << 10 << QStringList{"ab"} << 2 << false;
    QTest::newRow("past the lines asked: more, not an error")
        << QByteArray("ab\r\ncdefgh") << 1 << QStringList{"ab"} << 0 << true;
}

// A line longer than the reader allows ends the reading there, and says which line it is.
void TstToolkit::overlongLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxLines);
    QFETCH(QStringList, lines);
    QFETCH(int, overlong);
    QFETCH(bool, more);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("t.log"));
    QVERIFY(overwrite_text_file(name, bytes));
    const TextLines read = read_text_lines(name, maxLines, 4);
    QVERIFY(read.opened);
    QCOMPARE(read.lines, lines);
    QCOMPARE(read.overlong, overlong);
    QCOMPARE(read.more, more);
}

// A file without line ends costs the reader one line's bound, not the file: 64 MB of it, read
// for 100 lines of at most 8 KB, leave the peak memory of the process as it was (the whole file
// read and decoded would add some 200 MB), and the line is named.
void TstToolkit::lineLessFileIsNotReadWhole()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("flat.log"));
    {
        // The file object lives in its own block, so it is flushed and closed before the reader
        // opens the file.
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The 64 MB are written from one block of 1 MB, so making the file does not itself raise
        // the peak memory that is measured next.
        const QByteArray block(1 << 20, 'x');
        for (int i = 0; i < 64; ++i)
            QCOMPARE(file.write(block), block.size());
    }
    // The peak resident memory of a process never falls, so the difference between the two
    // readings is what the read added to it, in KB on Linux.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const TextLines read = read_text_lines(name, 100, 8192);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    QCOMPARE(read.overlong, 1);
    QVERIFY(read.lines.isEmpty());
    const long grownKb = after.ru_maxrss - before.ru_maxrss;
    // 16 MB is far above what one line of 8 KB needs and far below the 64 MB of the file, so other
    // small growth does not fail the test.
    QVERIFY2(grownKb < 16 * 1024, qPrintable(QStringLiteral("peak memory grew by %1 KB").arg(grownKb)));
}

void TstToolkit::appendIsWholeOrNothing()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("run.log"));
    QVERIFY(append_text_record(name, "row 1\r\n")); // creates the file
    QVERIFY(append_text_record(name, "row 2\r\n"));

    // A full disk, as a file-size limit gives it: the write stops after a few bytes.
    struct Limit
    {
        // Holds the limit and the signal handler found on entry, to be put back when the object
        // goes out of scope, also when a failing check leaves the function early.
        rlimit old{};
        void (*oldHandler)(int) = nullptr;
        Limit(rlim_t bytes)
        {
            getrlimit(RLIMIT_FSIZE, &old);
            // Going over the file-size limit raises SIGXFSZ, which ends the process by default.
            // Ignored, it lets the write return an error, as a full disk does.
            oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit lim = old;
            // Changes the soft limit and leaves the hard one, because a process without privileges
            // may raise the soft limit again up to the hard one.
            lim.rlim_cur = bytes;
            setrlimit(RLIMIT_FSIZE, &lim);
        }
        ~Limit()
        {
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldHandler);
        }
    };
    {
        // The two rows take 7 bytes each, 14 together, so four bytes of the 15-byte third row fit
        // before the write stops. The object needs a name, since an unnamed one would end on this
        // line.
        const Limit full(18);
        QVERIFY(!append_text_record(name, "row 3 is long\r\n"));
    }
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The four bytes that did fit have been taken back, so a reader does not meet half a row.
    QCOMPARE(file.readAll(), QByteArray("row 1\r\nrow 2\r\n"));
    file.close();

    // A row left without its end (a writer killed mid-row): the next one starts on its own line.
    QVERIFY(overwrite_text_file(name, "row 1\r\nrow"));
    // The file ends in "row" without a line end, so the append first writes one; otherwise the
    // result would be "rowrow 2".
    QVERIFY(append_text_record(name, "row 2\r\n"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("row 1\r\nrow\r\nrow 2\r\n"));
    file.close();

    // The folder is not created on the way: the append fails.
    QVERIFY(!append_text_record(dir.filePath(QStringLiteral("no/folder/run.log")), "row\r\n"));
    QVERIFY(delete_text_file(name));
    QVERIFY(!QFile::exists(name));
    // The file is already gone, and deleting it again still succeeds: what counts is that it is
    // not there.
    QVERIFY(delete_text_file(name));
}

void TstToolkit::saveAndOverwrite()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("list.dwl"));
    QVERIFY(overwrite_text_file(name, "old contents, long\r\n"));
    // The new text is shorter than the old one, so any of the old contents left behind would show
    // at the end.
    QVERIFY(save_text_file(name, "new\r\n"));
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("new\r\n"));
    file.close();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             QStringList{QStringLiteral("list.dwl")}); // no temporary left
    // Both ways of writing report a missing folder instead of creating it.
    QVERIFY(!save_text_file(dir.filePath(QStringLiteral("no/folder/x.dwl")), "x"));
    QVERIFY(!overwrite_text_file(dir.filePath(QStringLiteral("no/folder/x.dwl")), "x"));
}

void TstToolkit::savesOnAFullDisk_data()
{
    QTest::addColumn<int>("disk");
    QTest::newRow("full tmpfs") << int(FullDisk::Tmpfs);
    QTest::newRow("file size limit") << int(FullDisk::SizeLimit);
}

// A save that does not fit says so, with the system's reason (a write cut short said as such,
// not as "Unknown error"), and leaves the earlier file as it was: a small one (its bytes wait in
// Qt's buffer until the temporary is committed), a large one, and one written by the caller into
// its own QSaveFile (a PDF, an image).
void TstToolkit::savesOnAFullDisk()
{
    QFETCH(int, disk);
    FullDisk full{FullDisk::Kind(disk)};
    if (!full.available())
        QSKIP("no tmpfs can be mounted here (that needs root)");
    const QString name = full.path(QStringLiteral("list.dwl"));
    // The earlier file is written while there is still room; it is what has to survive the three
    // failed saves.
    QVERIFY(overwrite_text_file(name, "old\r\n"));
    full.fill();
    // Taken after the disk is filled, so whatever the filling leaves in this folder is part of the
    // list. Hidden files are included, so a temporary under a hidden name would be noticed at the
    // end.
    const QStringList entries = QDir(full.folder()).entryList(QDir::Files | QDir::Hidden);

    QString why;
    QVERIFY(!save_text_file(name, "new, longer than what fits\r\n", &why));
    QVERIFY2(!why.isEmpty() && !why.contains(QLatin1String("Unknown error")), qPrintable(why));
    // Emptied between the saves, so that a save that gives no reason cannot pass on the one before
    // it.
    why.clear();
    QVERIFY(!save_text_file(name, QByteArray(100000, 'x'), &why));
    QVERIFY2(!why.isEmpty() && !why.contains(QLatin1String("Unknown error")), qPrintable(why));
    why.clear();
    {
        QSaveFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The few bytes go into the buffer, so the failure is expected from the commit below and
        // not from this call.
        file.write("a small image\r\n");
        QVERIFY(!commit_save_file(file, &why));
        QVERIFY2(!why.isEmpty() && !why.contains(QLatin1String("Unknown error")), qPrintable(why));
    }
    // The space is given back before the file is read and the folder listed; the QSaveFile above
    // is gone by then and has removed its temporary.
    full.release();
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old\r\n"));
    QCOMPARE(QDir(full.folder()).entryList(QDir::Files | QDir::Hidden), entries); // no temporary left
}

// Makes the main function that creates the application and runs the slots. The include after it is
// needed because a class with Q_OBJECT in a .cpp file has its generated code compiled in here.
QTEST_MAIN(TstToolkit)
#include "tst_toolkit.moc"
