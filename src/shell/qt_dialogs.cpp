#include "shell/qt_dialogs.h"

#include "shell/controls.h"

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
    // Plain text, always: a message may quote what the instrument or a file said.
    QMessageBox box(qtIcon, title, QString(), qtButtons, parent_);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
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
    QInputDialog box(parent_);
    box.setWindowTitle(caption);
    box.setInputMode(QInputDialog::TextInput);
    box.setLabelText(prompt);
    box.setTextValue(proposed);
    // The prompt is shown by a label the dialog makes itself: it, too, shows plain text only.
    setPlainTextLabels(&box);
    if (box.exec() != QDialog::Accepted)
        return QString();
    return box.textValue();
}

std::unique_ptr<QFileDialog> makeFileDialog(FileDialogKind kind, const QString &barFilter,
                                            const QString &fileName, QWidget *parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setNameFilter(qtFileFilter(barFilter));
    if (!fileName.isEmpty())
        dialog->selectFile(fileName);
    switch (kind) {
    case FileDialogKind::Open:
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileDialogKind::Save:
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        break;
    case FileDialogKind::OpenOrNew:
        // An open dialog that also takes a name typed in: Qt asks about overwriting only in
        // save mode, and nothing is overwritten here.
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
        break;
    }
    return dialog;
}

bool QtDialogs::runFileDialog(FileDialogKind kind, const QString &filter, QString &fileName)
{
    const std::unique_ptr<QFileDialog> dialog = makeFileDialog(kind, filter, fileName, parent_);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return false;
    const QString chosen = dialog->selectedFiles().first();
    if (chosen.isEmpty())
        return false;
    fileName = chosen;
    return true;
}

bool QtDialogs::openFile(const QString &filter, QString &fileName)
{
    return runFileDialog(FileDialogKind::Open, filter, fileName);
}

bool QtDialogs::saveFile(const QString &filter, QString &fileName)
{
    return runFileDialog(FileDialogKind::Save, filter, fileName);
}

bool QtDialogs::openOrNewFile(const QString &filter, QString &fileName)
{
    return runFileDialog(FileDialogKind::OpenOrNew, filter, fileName);
}

void QtDialogs::beep()
{
    QApplication::beep();
}

} // namespace zt7
