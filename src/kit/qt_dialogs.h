#pragma once
// The dialogs as the operator sees them: Qt message boxes, the input dialog, a form of entry
// boxes, the file dialogs and the system beep.

#include "kit/dialogs.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QFileDialog;

namespace zt7 {

// "(*.log)|*.log" (description, bar, pattern, possibly several pairs) as Qt writes a file
// filter: "(*.log)". A description that does not show its pattern gets it in brackets, and
// several pairs are joined with ";;".
QString qt_file_filter(const QString &barFilter);

// The extension of the filter's first pattern ("(*.dwl)|*.dwl" gives "dwl"); empty when that
// pattern names no single extension ("*", "*.*").
QString filter_suffix(const QString &barFilter);

enum class FileDialogKind { Open, Save, OpenOrNew };

// The file dialog each kind shows, set up but not shown: Open takes existing files only, Save
// takes a new name and confirms overwriting, OpenOrNew takes either without asking. A name typed
// into the save dialog without an extension gets the filter's before the dialog checks it, so
// the overwrite question is asked about the file that will be written.
std::unique_ptr<QFileDialog> make_file_dialog(FileDialogKind kind, const QString &barFilter,
                                              const QString &fileName, QWidget *parent = nullptr);

class QtDialogs final : public Dialogs
{
public:
    // The dialogs are modal to parent (the main window) and centred on it.
    explicit QtDialogs(QWidget *parent = nullptr) : parent_(parent) {}

    MsgResult messageBox(const QString &text, const QString &title, MsgButtons buttons = MsgButtons::Ok,
                         MsgIcon icon = MsgIcon::None) override;
    QString inputBox(const QString &prompt, const QString &title, const QString &proposed) override;
    bool formBox(const QString &title, QVector<FormLine> &lines) override;
    bool openFile(const QString &filter, QString &fileName) override;
    bool saveFile(const QString &filter, QString &fileName) override;
    bool openOrNewFile(const QString &filter, QString &fileName) override;
    void beep() override;

private:
    bool runFileDialog(FileDialogKind kind, const QString &filter, QString &fileName);

    QPointer<QWidget> parent_;
};

} // namespace zt7
