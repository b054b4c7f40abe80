#pragma once
// The satellite locator window: the satellites in the instrument's 20 slots beside those kept
// in the PC (table asl), and the buttons that copy, delete and learn between them.

#include "core/messages.h"
#include "jobs/satellite_job.h"
#include "kit/dialogs.h"
#include "kit/window_base.h"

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
    // Read, and holding at least one slot: what the buttons acting on a slot need.
    bool instrumentListShown() const { return instrumentRead_ && listastr->count() > 0; }
    // True, after telling the operator which character, when text holds one the line cannot
    // carry. whole: the text as typed when text is its cut, so a character split by the cut is
    // still named whole.
    bool refusedForTheLine(const QString &text, const QString &whole = QString());
    QString selectedStr() const;
    // The table as the window holds it, for a job to read back into.
    SatelliteTable current_table() const;
    // Shows the table a job read back; a reading that did not arrive leaves the list empty.
    void take_table(bool read, const SatelliteTable &table);
    MsgResult ask(MessageRow row, const QString &after, const QString &title);

    bool instrumentRead_ = false;
};

} // namespace zt7
