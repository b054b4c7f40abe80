#include "asl/asl.h"

#include "asl/asl_rules.h"
#include "instrument/commands.h"
#include "instrument/replies.h"
#include "link/modulo1.h"
#include "shell/app_context.h"
#include "shell/dialogs.h"
#include "shell/layout.h"
#include "shell/own_messages.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace zt7 {

namespace {

const QString locationTitle = QStringLiteral("AutomaticSatelliteLocation");
const QString CR = QStringLiteral("\r");

} // namespace

asl::asl(AppContext &app, QWidget *parent)
    : ChildWindow(app, QStringLiteral("ASL Automatic Satellite Locator"), 8040, 5400, parent)
{
    // PC list on the left, instrument list on the right, the buttons between them pointing the
    // way they copy.
    Label1 = makeLabel(this, QStringLiteral("Satellite list into PC"), {120, 120, 3000, 255});
    listadb = makeListBox(this, {}, {120, 420, 3000, 4800});
    Label2 = makeLabel(this, QStringLiteral("Satellite list into ZT7"), {4920, 120, 3000, 255});
    listastr = makeListBox(this, {}, {4920, 420, 3000, 4800});

    cmdaddindb = makeButton(this, QStringLiteral("< &Add in PC"), {3240, 720, 1560, 375});
    cmdsave = makeButton(this, QStringLiteral("&Save in ZT7>"), {3240, 1200, 1560, 375});
    cmddelpc = makeButton(this, QStringLiteral("Delete from &PC"), {3240, 2040, 1560, 375});
    cmddelstr = makeButton(this, QStringLiteral("Delete from &ZT7"), {3240, 2520, 1560, 375});
    cmdlearn = makeButton(this, QStringLiteral("&Learn ZT7"), {3240, 3360, 1560, 375});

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

void asl::visualizza_listastr(int modo, const QString &quale)
{
    Modulo1 &link = app().link;
    send(cmd::aslname_query());
    listastr->clear();
    if (!link.last_exchange_done()) {
        instrumentUnread();
        return;
    }
    listastr->addItems(satellite_names(link.reply_text));

    if (modo == 1) {
        if (const std::optional<QString> patched = patch_asl_master(asl_master, quale)) {
            asl_master = *patched;
            instrumentRead_ = true;
            return;
        }
        // The slot's block is not where it should be, or has another length: patching would
        // splice it into its neighbours, so the table is read again.
    }
    send(cmd::mastercopy_query());
    if (!link.last_exchange_done()) {
        instrumentUnread();
        return;
    }
    asl_master = link.reply_text;
    instrumentRead_ = true;
}

void asl::visualizza_listadb()
{
    listadb->clear();
    RecordSet &set = app().asl_set;
    QStringList names;
    try {
        for (set.moveFirst(); !set.eof(); set.moveNext())
            names << set.field(QStringLiteral("nome")).toString();
    } catch (const DbError &) {
        // An unreadable table shows what could be read.
    }
    listadb->addItems(names);
}

QString asl::selectedStr() const
{
    const QListWidgetItem *item = listastr->currentItem();
    return item ? item->text() : QString();
}

MsgResult asl::ask(int row, const QString &after, const QString &title)
{
    return app().dialogs.messageBox(app().message(row) + after, title, MsgButtons::OkCancel);
}

bool asl::sendBlock(const QString &block)
{
    Modulo1 &link = app().link;
    link.cmd_text = block;
    link.send_raw();
    return link.last_exchange_done() && !link.reply_text.contains(QLatin1String("ERROR"));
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
        if (!set.findFirst(QStringLiteral("nome"), name)) {
            set.addNew();
        } else {
            if (ask(15, QStringLiteral(" ") + name, locationTitle) != MsgResult::Ok)
                return;
            set.edit();
        }
        set.setField(QStringLiteral("nome"), selectedStr());
        set.setField(QStringLiteral("dati"), *block);
        set.update();
    } catch (const DbError &e) {
        app().dialogs.messageBox(e.message(), QStringLiteral("Error"));
    }
    visualizza_listadb();
}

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
    int slot = -1;
    for (int i = 0; i < listastr->count(); ++i) {
        listastr->setCurrentRow(i);
        if (listastr->item(i)->text().trimmed() == pcname) {
            slot = i;
            break;
        }
    }
    if (slot >= 0) {
        if (ask(16, QStringLiteral(" ") + pcname, locationTitle) != MsgResult::Ok)
            return;
    } else {
        for (int i = 0; i < listastr->count() && slot < 0; ++i)
            if (listastr->item(i)->text().trimmed() == QLatin1String(asl_empty_name))
                slot = i;
        if (slot < 0) {
            app().dialogs.messageBox(own_message("asl_list_full", app().language), locationTitle);
            return;
        }
        listastr->setCurrentRow(slot);
    }

    // The record in the same place in table order as the selection in the PC list.
    RecordSet &set = app().asl_set;
    QString nome;
    QString dati;
    try {
        set.moveFirst();
        set.move(listadb->currentRow());
        if (set.eof())
            return;
        nome = set.field(QStringLiteral("nome")).toString();
        dati = set.field(QStringLiteral("dati")).toString();
    } catch (const DbError &e) {
        app().dialogs.messageBox(e.message(), QStringLiteral("Error"));
        return;
    }
    if (check_asl_name(nome) != AslName::Ok) {
        app().dialogs.messageBox(app().message(22), locationTitle, MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }

    listastr->item(slot)->setText(pcItem->text());
    const QString quale = make_asl_record(slot) + CR + dati;
    if (!sendBlock(quale)) {
        // Refused or lost: the slot holds whatever the instrument kept, so read it back.
        visualizza_listastr(0, QString());
        return;
    }
    send(cmd::aslname_saved(slot, nome));
    visualizza_listastr(1, quale);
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
        if (app().dialogs.messageBox(app().message(19) + name, QStringLiteral("ASL"), MsgButtons::OkCancel) !=
            MsgResult::Ok)
            return;
        if (set.findFirst(QStringLiteral("nome"), name))
            set.deleteCurrent();
        if (app().db)
            set = app().db->openTable(QStringLiteral("asl"));
    } catch (const DbError &e) {
        app().dialogs.messageBox(e.message(), QStringLiteral("Error"));
    }
    visualizza_listadb();
}

void asl::cmddelstr_Click()
{
    const QString name = selectedStr();
    if (name.isEmpty() || name == QLatin1String(asl_empty_name))
        return;
    if (!instrumentReadOk()) {
        app().dialogs.beep();
        return;
    }
    const int slot = listastr->currentRow();
    send(cmd::asldel(slot));
    const QString quale = make_asl_record(slot) + CR + asl_empty_block();
    if (!sendBlock(quale)) {
        visualizza_listastr(0, QString());
        return;
    }
    visualizza_listastr(1, quale);
}

void asl::cmdlearn_Click()
{
    if (!listastr->currentItem())
        return;
    if (!instrumentReadOk()) {
        app().dialogs.beep();
        return;
    }
    const int slot = listastr->currentRow();
    if (ask(20, QString(), locationTitle) != MsgResult::Ok)
        return;
    const QString name = learned_name(app().dialogs.inputBox(
        app().message(21), QStringLiteral("AutomaticSatelliteLocator"), selectedStr()));
    switch (check_asl_name(name)) {
    case AslName::Invalid:
        app().dialogs.messageBox(app().message(22), locationTitle, MsgButtons::Ok, MsgIcon::Exclamation);
        break;
    case AslName::Ok:
        send(cmd::measure());
        send(cmd::asllearn(slot));
        send(cmd::aslname_learned(slot, name));
        visualizza_listastr(0, QString());
        break;
    case AslName::Empty:
        break;
    }
    // The instrument goes back to measuring whatever the name did.
    send(cmd::measure());
}

} // namespace zt7
