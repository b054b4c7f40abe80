/*
 * Shows the satellites stored in the PC beside those in the instrument's slots, and copies,
 * deletes or learns entries on request. What is known of the instrument is one state in three
 * parts: the names in listastr, the raw table in asl_master and the flag instrumentRead_.
 * Operations hand a copy of it to a job function through current_table(), and take_table() puts
 * the result back or drops all three parts. The PC side works on the shared record set
 * app().asl_set and is listed again after a change. List rows double as positions, in the
 * instrument's slots on one side and in table order on the other.
 */
#include "asl/asl.h"

#include "db/db_schema.h"

#include "core/own_messages.h"
#include "instrument/commands.h"
#include "instrument/line_charset.h"
#include "instrument/replies.h"
#include "jobs/asl_rules.h"
#include "jobs/satellite_job.h"
#include "kit/app_context.h"
#include "kit/dialogs.h"
#include "kit/layout.h"
#include "link/modulo1.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace zt7 {

namespace {

const QString locationTitle = QStringLiteral("AutomaticSatelliteLocation");

} // namespace

// The three columns sit 120 units apart: the PC list ends at 120 + 3000 = 3120, the buttons run
// from 3240 to 4800, and the instrument list runs from 4920 to 7920, which leaves 120 to the
// window's width of 8040. Both lists stay empty until on_load().
asl::asl(AppContext &app, QWidget *parent)
    : ChildWindow(app, QStringLiteral("ASL Automatic Satellite Locator"), 8040, 5400, parent)
{
    // PC list on the left, instrument list on the right, the buttons between them pointing the
    // way they copy.
    Label1 = make_label(this, QStringLiteral("Satellite list into PC"), {120, 120, 3000, 255});
    listadb = make_list_box(this, {}, {120, 420, 3000, 4800});
    Label2 = make_label(this, QStringLiteral("Satellite list into ZT7"), {4920, 120, 3000, 255});
    listastr = make_list_box(this, {}, {4920, 420, 3000, 4800});

    cmdaddindb = make_button(this, QStringLiteral("< &Add in PC"), {3240, 720, 1560, 375});
    cmdsave = make_button(this, QStringLiteral("&Save in ZT7>"), {3240, 1200, 1560, 375});
    cmddelpc = make_button(this, QStringLiteral("Delete from &PC"), {3240, 2040, 1560, 375});
    cmddelstr = make_button(this, QStringLiteral("Delete from &ZT7"), {3240, 2520, 1560, 375});
    cmdlearn = make_button(this, QStringLiteral("&Learn ZT7"), {3240, 3360, 1560, 375});

    tooltip(listastr, "List Satellites available in the instrument", "Lista Satelliti disponibili nel ZT7");
    tooltip(listadb, "List Satellites available in the PC", "Lista Satelliti disponibili nel PC");
    tooltip(cmdaddindb, "Add selected satellite in the PC", "Aggiunge nel PC il satellite selezionato");
    tooltip(cmdsave, "Save selected satellite in the instrument", "Salva nel ZT7 il satellite selezionato");
    tooltip(cmddelpc, "Delete from PC selected Satellite", "Cancella il Satellite selezionato dal PC");
    tooltip(cmddelstr, "Delete from ZT7 selected Satellite", "Cancella il Satellite selezionato dal ZT7");
    tooltip(cmdlearn, "Learn Satellite in selected postition into ZT7",
            "Acquisisce un satellite nella posizione selezionata nel ZT7");

    // Tab goes left to right: the PC list, the buttons in their column, the instrument list.
    setTabOrder(listadb, cmdaddindb);
    // Each call starts from the control that ended the one before. A control added to the chain
    // must be linked to both of its neighbours.
    setTabOrder(cmdaddindb, cmdsave);
    setTabOrder(cmdsave, cmddelpc);
    setTabOrder(cmddelpc, cmddelstr);
    setTabOrder(cmddelstr, cmdlearn);
    setTabOrder(cmdlearn, listastr);

    connect(cmdaddindb, &QPushButton::clicked, this, &asl::cmdaddindb_Click);
    connect(cmdsave, &QPushButton::clicked, this, &asl::cmdsave_Click);
    connect(cmddelpc, &QPushButton::clicked, this, &asl::cmddelpc_Click);
    connect(cmddelstr, &QPushButton::clicked, this, &asl::cmddelstr_Click);
    connect(cmdlearn, &QPushButton::clicked, this, &asl::cmdlearn_Click);
}

// The PC list is filled whatever the instrument did: a failed read only clears the instrument side
// and beeps, so stored satellites can still be seen with no instrument connected.
void asl::on_load()
{
    showNow();
    visualizza_listastr(0, QString());
    visualizza_listadb();
}

void asl::instrumentUnread()
{
    // Neither the list nor the table may be shown or used from an answer that belongs to some
    // other command.
    listastr->clear();
    asl_master.clear();
    instrumentRead_ = false;
    app().dialogs.beep();
}

// With modo 1 the name in quale is passed on to the reading job; with any other value quale is
// ignored and a null string goes instead.
void asl::visualizza_listastr(int modo, const QString &quale)
{
    SatelliteTable table = current_table();
    // Both arguments involve the same table, and take_table() gets it by reference, so it sees
    // what the read has filled in whichever argument is evaluated first. A by-value parameter
    // could be copied before the read.
    take_table(read_satellite_table(app().link, table, modo == 1 ? quale : QString()), table);
}

// The names start out empty, not copied from the list, because take_table() shows only the names a
// job has put into the table.
SatelliteTable asl::current_table() const
{
    return SatelliteTable{QStringList(), asl_master, instrumentRead_};
}

// When read is false the table's contents are not looked at, so a half-read answer never reaches
// the list or asl_master. When it is true the list, the raw table and the flag change together.
void asl::take_table(bool read, const SatelliteTable &table)
{
    listastr->clear();
    if (!read) {
        instrumentUnread();
        return;
    }
    listastr->addItems(table.names);
    asl_master = table.master;
    instrumentRead_ = true;
}

void asl::visualizza_listadb()
{
    listadb->clear();
    RecordSet &set = app().asl_set;
    // Declared outside the try block so that the names gathered before a database error are still
    // listed.
    QStringList names;
    try {
        // Rows follow table order from the first record, with no sorting or filtering.
        // cmdsave_Click() counts on this when it turns a list row into a record.
        for (set.moveFirst(); !set.eof(); set.moveNext())
            names << set.field(QString(field::nome)).toString();
    } catch (const DbError &) {
        // An unreadable table shows what could be read.
    }
    listadb->addItems(names);
}

// The text comes back untrimmed, and empty when nothing is selected. Callers that compare names
// trim it themselves.
QString asl::selectedStr() const
{
    const QListWidgetItem *item = listastr->currentItem();
    return item ? item->text() : QString();
}

// Returns true once the operator has been told, so callers just stop. The position is found in
// text but looked up in whole when one is given, so whole must have the same character at that
// position.
bool asl::refusedForTheLine(const QString &text, const QString &whole)
{
    const std::optional<qsizetype> at = first_uncarried(text);
    if (!at)
        return false;
    app().dialogs.messageBox(own_message("text_not_carried", app().language)
                                 .arg(character_named(whole.isNull() ? text : whole, *at)),
                             locationTitle, MsgButtons::Ok, MsgIcon::Exclamation);
    return true;
}

// The text in after is joined to the message with no space between, so callers bring their own.
// Going ahead needs an explicit Ok.
MsgResult asl::ask(MessageRow row, const QString &after, const QString &title)
{
    return app().dialogs.messageBox(app().message(row) + after, title, MsgButtons::OkCancel);
}

void asl::cmdaddindb_Click()
{
    if (!instrumentReadOk()) {
        app().dialogs.beep();
        return;
    }
    const QString name = selectedStr().trimmed();
    if (name.isEmpty() || name == QLatin1String(asl_empty_name))
        return;
    // The row is used as the slot number, so the list has to keep a row for every slot, empty ones
    // included, in slot order.
    const int slot = listastr->currentRow();
    // The slot's own block, from its header line to its own end record: a neighbour's bytes
    // never end up stored under this name.
    const std::optional<QString> block = satellite_block(asl_master, make_asl_record(slot));
    if (!block) {
        app().dialogs.messageBox(own_message("asl_block_missing", app().language), locationTitle);
        return;
    }
    RecordSet &set = app().asl_set;
    try {
        // A successful search leaves the set on the record found, which edit() then overwrites.
        // The question comes before edit(), so cancelling leaves the stored satellite as it was.
        if (!set.findFirst(QString(field::nome), name)) {
            set.addNew();
        } else {
            if (ask(MessageRow::satellite_exists_restore, QStringLiteral(" ") + name, locationTitle) !=
                MsgResult::Ok)
                return;
            set.edit();
        }
        set.setField(QString(field::nome), selectedStr());
        set.setField(QStringLiteral("dati"), *block);
        set.update();
    } catch (const DbError &e) {
        app().dialogs.messageBox(e.message(), QStringLiteral("Error"));
    }
    visualizza_listadb();
}

// Everything that can refuse the copy comes first: the selection, the state of the instrument
// list, the stored record, its characters and the choice of slot. Nothing is sent to the
// instrument until all of it has passed.
void asl::cmdsave_Click()
{
    const QListWidgetItem *pcItem = listadb->currentItem();
    const QString pcname = pcItem ? pcItem->text().trimmed() : QString();
    if (pcname.isEmpty())
        return;
    if (!instrumentReadOk()) {
        app().dialogs.beep();
        return;
    }
    if (listastr->count() == 0) {
        // The instrument answered with no list at all: there is no slot to look for, full or not.
        app().dialogs.messageBox(own_message("asl_no_slots", app().language), locationTitle);
        return;
    }

    // The record in the same place in table order as the selection in the PC list.
    RecordSet &set = app().asl_set;
    QString nome;
    QString dati;
    try {
        set.moveFirst();
        // The step is relative to the first record: row 0 stays on it, row 3 lands on the fourth.
        // Going by position picks the right one even when two records share a name. Running past
        // the end means the table no longer matches the list.
        set.move(listadb->currentRow());
        if (set.eof())
            return;
        nome = set.field(QString(field::nome)).toString();
        dati = set.field(QStringLiteral("dati")).toString();
    } catch (const DbError &e) {
        app().dialogs.messageBox(e.message(), QStringLiteral("Error"));
        return;
    }
    // A stored name the instrument would list with "ERROR" in it makes every later reading of
    // the list a refusal, and the window could never read it again.
    if (nome.contains(QLatin1String("ERROR"))) {
        app().dialogs.messageBox(app().message(MessageRow::invalid_satellite_name), locationTitle,
                                 MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    if (refusedForTheLine(nome) || refusedForTheLine(dati))
        return;

    // Slots are searched first for the same name, so that saving again reprograms that slot and
    // does not take a second one. The selection moves along with the search, which leaves the
    // matching slot highlighted behind the question.
    int slot = -1;
    for (int i = 0; i < listastr->count(); ++i) {
        listastr->setCurrentRow(i);
        if (listastr->item(i)->text().trimmed() == pcname) {
            slot = i;
            break;
        }
    }
    if (slot >= 0) {
        if (ask(MessageRow::satellite_exists_reprogram, QStringLiteral(" ") + pcname, locationTitle) !=
            MsgResult::Ok)
            return;
    } else {
        // The slot < 0 condition stops at the first empty slot: if rows 1 and 3 are both empty,
        // row 1 is used.
        for (int i = 0; i < listastr->count() && slot < 0; ++i)
            if (listastr->item(i)->text().trimmed() == QLatin1String(asl_empty_name))
                slot = i;
        if (slot < 0) {
            app().dialogs.messageBox(own_message("asl_list_full", app().language), locationTitle);
            return;
        }
        listastr->setCurrentRow(slot);
    }

    // Only a preview while the job runs: the job gets nome and dati, not this text, and
    // take_table() then replaces the whole list.
    listastr->item(slot)->setText(pcItem->text());
    SatelliteTable table = current_table();
    write_satellite_slot(app().link, table, slot, nome, dati);
    // The outcome is taken from table.read as the job left it. If it is false, the list and the
    // raw table are dropped and later commands cannot work from a stale copy.
    take_table(table.read, table);
}

void asl::cmddelpc_Click()
{
    const QListWidgetItem *item = listadb->currentItem();
    if (!item || item->text() == QLatin1String(asl_empty_name))
        return;
    RecordSet &set = app().asl_set;
    try {
        // The last satellite stored in the PC is kept.
        if (set.recordCount() <= 1)
            return;
        const QString name = item->text().trimmed();
        if (app().dialogs.messageBox(app().message(MessageRow::delete_satellite_question) + name,
                                     QStringLiteral("ASL"), MsgButtons::OkCancel) != MsgResult::Ok)
            return;
        if (set.findFirst(QString(field::nome), name))
            set.deleteCurrent();
        // set is a reference, so this assignment replaces the application's shared record set, and
        // whoever uses app().asl_set next works on the freshly opened table.
        if (app().db)
            set = app().db->openTable(QString(table::asl));
    } catch (const DbError &e) {
        app().dialogs.messageBox(e.message(), QStringLiteral("Error"));
    }
    visualizza_listadb();
}

void asl::cmddelstr_Click()
{
    if (!instrumentListShown()) {
        app().dialogs.beep();
        return;
    }
    const QString name = selectedStr();
    if (name.isEmpty() || name == QLatin1String(asl_empty_name))
        return;
    SatelliteTable table = current_table();
    // The selected row is the slot to clear. As with saving, the list is rebuilt from the returned
    // table and not edited in place.
    clear_satellite_slot(app().link, table, listastr->currentRow());
    take_table(table.read, table);
}

void asl::cmdlearn_Click()
{
    if (!instrumentListShown()) {
        app().dialogs.beep();
        return;
    }
    if (!listastr->currentItem())
        return;
    const int slot = listastr->currentRow();
    if (ask(MessageRow::learn_satellite_question, QString(), locationTitle) != MsgResult::Ok)
        return;
    // The selected slot's present name is offered as the default, so a satellite can be learned
    // again under the same name.
    const QString typed = app().dialogs.inputBox(app().message(MessageRow::satellite_name_prompt),
                                                 QStringLiteral("AutomaticSatelliteLocator"), selectedStr());
    const QString name = learned_name(typed);
    // Nothing has been sent since the question, so the instrument needs no MEASURE either.
    if (refusedForTheLine(name, typed))
        return;
    switch (check_asl_name(name)) {
    case AslName::Invalid:
        app().dialogs.messageBox(app().message(MessageRow::invalid_satellite_name), locationTitle,
                                 MsgButtons::Ok, MsgIcon::Exclamation);
        break;
    case AslName::Ok:
        // The order matters: the satellite is learned into the slot before that slot is given its
        // name. These commands go out directly and leave asl_master untouched, so the table is
        // read again afterwards to bring the list and the raw copy up to date.
        send(cmd::measure());
        send(cmd::asllearn(slot));
        send(cmd::aslname_learned(slot, name));
        visualizza_listastr(0, QString());
        break;
    // An empty name is passed over without a message: nothing is learned, and only the MEASURE
    // below is sent.
    case AslName::Empty:
        break;
    }
    // The instrument goes back to measuring whatever the name did.
    send(cmd::measure());
}

} // namespace zt7
