#include "shell/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

namespace zt7 {

QString qtFileFilter(const QString &barFilter)
{
    const QStringList parts = barFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        QString pattern = i + 1 < parts.size() ? parts.at(i + 1).trimmed() : QString();
        // Several patterns are written "*.a;*.b" in the bar form, "*.a *.b" in Qt's.
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (pattern.isEmpty()) {
            if (!description.isEmpty())
                filters << description;
            continue;
        }
        const QString bracketed = QLatin1Char('(') + pattern + QLatin1Char(')');
        if (description.contains(bracketed))
            filters << description;
        else if (description.isEmpty())
            filters << bracketed;
        else
            filters << description + QLatin1Char(' ') + bracketed;
    }
    return filters.join(QLatin1String(";;"));
}

MsgResult QtDialogs::messageBox(const QString &text, const QString &title, MsgButtons buttons, MsgIcon icon)
{
    QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
    switch (icon) {
    case MsgIcon::None:
        break;
    case MsgIcon::Exclamation:
        qtIcon = QMessageBox::Warning;
        break;
    case MsgIcon::Stop:
        qtIcon = QMessageBox::Critical;
        break;
    }
    QMessageBox::StandardButtons qtButtons = QMessageBox::Ok;
    MsgResult closed = MsgResult::Ok; // what closing the box with Escape or its frame means
    switch (buttons) {
    case MsgButtons::Ok:
        break;
    case MsgButtons::OkCancel:
        qtButtons = QMessageBox::Ok | QMessageBox::Cancel;
        closed = MsgResult::Cancel;
        break;
    case MsgButtons::YesNo:
        qtButtons = QMessageBox::Yes | QMessageBox::No;
        closed = MsgResult::No;
        break;
    }
    QMessageBox box(qtIcon, title, text, qtButtons, parent_);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return MsgResult::Ok;
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    default:
        return closed;
    }
}

QString QtDialogs::inputBox(const QString &prompt, const QString &title, const QString &proposed)
{
    // An input box without a title shows the program's name, as the operator's desktop expects.
    const QString caption = title.isEmpty() ? QApplication::applicationDisplayName() : title;
    bool ok = false;
    const QString text = QInputDialog::getText(parent_, caption, prompt, QLineEdit::Normal, proposed, &ok);
    return ok ? text : QString();
}

bool QtDialogs::openFile(const QString &filter, QString &fileName)
{
    const QString chosen = QFileDialog::getOpenFileName(parent_, QString(), fileName, qtFileFilter(filter));
    if (chosen.isEmpty())
        return false;
    fileName = chosen;
    return true;
}

bool QtDialogs::saveFile(const QString &filter, QString &fileName)
{
    const QString chosen = QFileDialog::getSaveFileName(parent_, QString(), fileName, qtFileFilter(filter));
    if (chosen.isEmpty())
        return false;
    fileName = chosen;
    return true;
}

void QtDialogs::beep()
{
    QApplication::beep();
}

} // namespace zt7
