#include "kit/qt_dialogs.h"

#include "kit/controls.h"
#include "kit/window_timer.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>

namespace zt7 {

QString qt_file_filter(const QString &barFilter)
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

QString filter_suffix(const QString &barFilter)
{
    const QStringList parts = barFilter.split(QLatin1Char('|'));
    if (parts.size() < 2)
        return {};
    const QString first = parts.at(1).split(QLatin1Char(';')).first().trimmed();
    if (!first.startsWith(QLatin1String("*.")))
        return {};
    const QString suffix = first.mid(2);
    for (const QChar c : suffix) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            return {};
    }
    return suffix;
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
    const ModalScope modal; // the windows' timers wait for the answer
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
    set_plain_text_labels(&box);
    const ModalScope modal;
    if (box.exec() != QDialog::Accepted)
        return QString();
    return box.textValue();
}

std::unique_ptr<QFileDialog> make_file_dialog(FileDialogKind kind, const QString &barFilter,
                                              const QString &fileName, QWidget *parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    // The save dialog is Qt's own (an option Qt takes only before any other setting): a desktop's
    // native dialog checks the name as typed, and Qt adds the extension to its answer only after
    // it has closed, past its overwrite question.
    if (kind == FileDialogKind::Save)
        dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setNameFilter(qt_file_filter(barFilter));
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
        dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
        // "precious" becomes "precious.dwl" inside the dialog, before it asks about overwriting.
        dialog->setDefaultSuffix(filter_suffix(barFilter));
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
    const std::unique_ptr<QFileDialog> dialog = make_file_dialog(kind, filter, fileName, parent_);
    const ModalScope modal;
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

bool QtDialogs::formBox(const QString &title, QVector<FormLine> &lines)
{
    QDialog box(parent_);
    box.setWindowTitle(title.isEmpty() ? QApplication::applicationDisplayName() : title);
    auto *form = new QFormLayout(&box);
    QVector<QLineEdit *> edits;
    for (const FormLine &line : lines) {
        // Each caption is a plain-text label and the name its entry box is known by.
        auto *label = new QLabel(line.caption, &box);
        label->setTextFormat(Qt::PlainText);
        auto *edit = new QLineEdit(line.text, &box);
        edit->setMaxLength(line.maxChars > 0 ? line.maxChars : 32767);
        edit->setAccessibleName(line.caption);
        label->setBuddy(edit);
        form->addRow(label, edit);
        edits << edit;
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    form->addRow(buttons);
    box.setMinimumWidth(box.fontMetrics().averageCharWidth() * 60);
    const ModalScope modal;
    if (box.exec() != QDialog::Accepted)
        return false;
    for (qsizetype i = 0; i < lines.size(); ++i)
        lines[i].text = edits[i]->text();
    return true;
}

} // namespace zt7
