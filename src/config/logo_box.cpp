/*
 * Keeps the operator's edits within a character limit while leaving text set from code alone.
 * Typed keys pass through keyPressEvent, and pasted or dropped text through insertFromMimeData.
 * Both ask room() how much may replace the selection, but a key that does not fit is dropped
 * whole, whereas a paste is cut to what fits. A limit of 0 or less, the state before setMaxChars,
 * turns the checks off.
 */
#include "config/logo_box.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

namespace zt7 {

LogoBox::LogoBox(QWidget *parent) : QPlainTextEdit(parent)
{
    // Tab moves the focus to the next control instead of putting a tab into the text.
    setTabChangesFocus(true);
}

// The selection counts as free because the edit replaces it. With a limit of 80, 30 characters
// shown and none selected leave 80 - 30 = 50. With 100 shown, set from code, and 10 selected, the
// result is 100 - 90 = 10: the text may be replaced by as much but cannot grow. The result is
// never negative. Sizes are in UTF-16 units, so a character outside the basic plane counts as 2.
qsizetype LogoBox::room() const
{
    const qsizetype shown = toPlainText().size();
    const QTextCursor c = textCursor();
    const qsizetype selected = c.selectionEnd() - c.selectionStart();
    return std::max<qsizetype>(maxChars_, shown) - (shown - selected);
}

void LogoBox::keyPressEvent(QKeyEvent *e)
{
    const QString typed = e->text();
    // Only a key that would insert a visible character or a blank counts as typing. Backspace,
    // Delete, the arrows and shortcuts with Ctrl, Alt or Meta go on to the base class even when
    // the box is full, so the operator can still shorten, move and copy.
    const bool types = !typed.isEmpty() && typed.at(0).unicode() >= 32 && typed.at(0).unicode() != 127 &&
                       !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Return and Enter are tested by key code, since their text is a control character below 32
    // that the typing test rejects. A break needs room for 1 character.
    const bool breaks = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (maxChars_ > 0 && (types || breaks) && room() < (breaks ? 1 : typed.size())) {
        // Accepting the event ends it here; an ignored key event would be passed on to the parent
        // widget.
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void LogoBox::insertFromMimeData(const QMimeData *source)
{
    if (maxChars_ <= 0 || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // Line breaks count as one character each, as the box holds them.
    QString text = source->text();
    // The pair CR LF is replaced first. Were single CRs changed first, each pair would become two
    // line feeds and count as two characters.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QChar(13), QChar(10));
    // insertText replaces the selection, the same part that room() counted as free. With a limit
    // of 80, 78 characters shown and nothing selected, pasting "ABCDE" inserts "AB". The lower
    // bound of 0 matters to left(), which returns the whole text for a negative count.
    textCursor().insertText(text.left(std::max<qsizetype>(0, room())));
    ensureCursorVisible();
}

} // namespace zt7
