#pragma once
// The satellite locator window: the satellites in the instrument's 20 slots beside those kept
// in the PC (table asl), and the buttons that copy, delete and learn between them.

#include "shell/dialogs.h"
#include "shell/window_base.h"

#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

namespace zt7 {

class asl : public ChildWindow
{
    Q_OBJECT
public:
    explicit asl(AppContext &app, QWidget *parent = nullptr);

    // modo 1: patch asl_master with the block quale just written instead of reading it again.
    void visualizza_listastr(int modo, const QString &quale);
    void visualizza_listadb();

    void cmdaddindb_Click();
    void cmdsave_Click();
    void cmddelpc_Click();
    void cmddelstr_Click();
    void cmdlearn_Click();

    // The instrument's whole satellite table, as last read or patched; empty when the last
    // reading did not arrive.
    QString asl_master;

    QListWidget *listastr = nullptr;
    QListWidget *listadb = nullptr;
    QPushButton *cmdaddindb = nullptr;
    QPushButton *cmdsave = nullptr;
    QPushButton *cmddelpc = nullptr;
    QPushButton *cmddelstr = nullptr;
    QPushButton *cmdlearn = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;

protected:
    void on_load() override;

private:
    // The instrument list and asl_master came from answers to this window's own queries;
    // false after one did not arrive, and the buttons that need them then only beep.
    bool instrumentReadOk() const { return instrumentRead_; }
    void instrumentUnread();
    QString selectedStr() const;
    // Sends a slot block; true when the instrument took it (an answer without "ERROR").
    bool sendBlock(const QString &block);
    MsgResult ask(int row, const QString &after, const QString &title);

    bool instrumentRead_ = false;
};

} // namespace zt7
