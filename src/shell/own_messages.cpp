/*
 * Looks up the program's own messages, each held in an English and an Italian wording, by a short
 * text key. The table is fixed at compile time, so there is nothing to load first and no state
 * that one call could leave behind for the next. A lookup walks the table to the row with the
 * asked key, picks the wording by language number and hands it back as a QString. Markers such as
 * %1 are still in that text: the caller fills them with arg(), as probe_port does for the adapter
 * and network messages. A key that has no row ends in an exception.
 */
#include "shell/own_messages.h"

#include <stdexcept>
#include <string>

namespace zt7 {

namespace {

// One row of the table, filled by position: key, then English, then Italian. Both wordings have
// the same type, so the compiler accepts them swapped. The two must carry the same markers,
// because the caller fills them without knowing which one it received: "report_limit_on" needs %1,
// %2 and %3 in both. A marker may stand twice in one wording, as %1 does in "ps_transfer_lost_at",
// since a single arg() replaces every occurrence of it. Figures such as 32767 rows or 64 MB are
// plain wording and have to be changed in both languages by hand.
struct OwnMessage
{
    // Compared whole and case by case, so "db_in_use" and "db_in_use_pid" are separate messages
    // although one begins with the other. It must be unique in the table: a second row with the
    // same key would compile but never be found. The view points at a string literal, which lives
    // as long as the program, so nothing has to own or free it. Renaming a key means changing its
    // callers too, since the compiler does not check one against the other.
    std::string_view key;
    // Long wordings are written as several adjacent literals that the compiler joins, so each
    // piece needs its own blank at the seam. Only the comma separates English from Italian:
    // without it both would run together into this field and the Italian pointer would be null,
    // which fromUtf8 turns into an empty text. The Italian wordings write accents as an apostrophe
    // after the letter ("e'", "puo'"), which keeps them plain ASCII; accented letters would also
    // work if the source is stored as UTF-8.
    const char *english;
    const char *italian;
};

// Add new messages at the end of the part of the table that belongs to your window.
constexpr OwnMessage table[] = {
    // Start-up: the database file is held by another program (%1 the file, %2 its process id).
    {"db_in_use_pid",
     "The database file %1 is in use by another program (process %2). Close that program and "
     "start again: the file has not been changed.",
     "Il file database %1 e' in uso da un altro programma (processo %2). Chiudere quel programma e "
     "riavviare: il file non e' stato modificato."},
    {"db_in_use",
     "The database file %1 is in use by another program. Close that program and start again: "
     "the file has not been changed.",
     "Il file database %1 e' in uso da un altro programma. Chiudere quel programma e riavviare: "
     "il file non e' stato modificato."},
    // The Real Time window's measurement page.
    {"page_full",
     "The measurement page is full (32767 rows): new measurements are not shown on it. "
     "An open log file still receives them; clear the page to show them again.",
     "La pagina misure e' piena (32767 righe): le nuove misure non vi sono mostrate. "
     "Il file di log aperto le riceve comunque; cancellare la pagina per mostrarle di nuovo."},
    // The Real Time window's log file: loading a log that is not a whole measurement log.
    {"log_stopped_at_line",
     "The log file could not be loaded whole: line %1 has more than 11 fields. "
     "The rows before it are shown.",
     "Il file di log non e' stato caricato per intero: la riga %1 ha piu' di 11 campi. "
     "Sono mostrate le righe precedenti."},
    // The Real Time window opened without the plan database.
    {"no_plan_database", "The plan database is not open: plans cannot be shown or measured.",
     "Il database dei piani non e' aperto: i piani non possono essere mostrati ne' misurati."},
    {"log_rest_not_loaded",
     "The log file holds more rows than the measurement page (32767 rows): only the first %1 "
     "were loaded, the rest was not. New measurements are still appended to the file.",
     "Il file di log contiene piu' righe della pagina misure (32767 righe): sono state caricate "
     "solo le prime %1, le altre no. Le nuove misure vengono comunque aggiunte al file."},

    // The command transport, through the main window: an answer cut while it was still coming.
    {"link_reply_trickled",
     "The instrument kept answering \"%1\" too slowly to ever finish, long past its time-out. "
     "The link was closed: check the instrument and the cable, then choose the port again.",
     "Lo strumento ha continuato a rispondere a \"%1\" troppo lentamente per terminare, ben oltre il "
     "tempo massimo. Il collegamento e' stato chiuso: controllare lo strumento e il cavo, poi "
     "scegliere di nuovo la porta."},
    {"link_reply_too_long",
     "The answer to \"%1\" passed 64 MB without ending: no answer of the instrument is that long. "
     "The link was closed: check the instrument and the cable, then choose the port again.",
     "La risposta a \"%1\" ha superato 64 MB senza terminare: nessuna risposta dello strumento e' cosi' "
     "lunga. Il collegamento e' stato chiuso: controllare lo strumento e il cavo, poi scegliere di "
     "nuovo la porta."},

    // The satellite locator window.
    {"asl_list_full",
     "The instrument's satellite list is full: no slot is empty and none holds this name. "
     "Delete a satellite from the ZT7 first.",
     "La lista satelliti dello strumento e' piena: nessuna posizione e' libera e nessuna ha questo nome. "
     "Cancellare prima un satellite dal ZT7."},
    {"asl_block_missing",
     "The instrument's table does not hold a complete block for this slot: nothing was stored in the PC.",
     "La tabella dello strumento non contiene un blocco completo per questa posizione: nel PC non e' "
     "stato salvato nulla."},
    // The Plan Setup window: stores, the shared plan sets, the transfer into the instrument.
    {"ps_store_failed", "The program was not stored, nothing was written: %1",
     "Il programma non e' stato memorizzato, nulla e' stato scritto: %1"},
    {"ps_level_min_not_number",
     "The program was not stored, nothing was written: the minimum level limit \"%1\" is not a number.",
     "Il programma non e' stato memorizzato, nulla e' stato scritto: il livello minimo d'allarme \"%1\" "
     "non e' un numero."},
    {"ps_db_failed", "The plan database reported an error; nothing was changed: %1",
     "Il database dei piani ha segnalato un errore; nulla e' stato modificato: %1"},
    {"ps_sets_reopened",
     "The Real Time window had moved to another plan or program. The plan %1 and the program shown "
     "here have been opened again; the operation goes on with them.",
     "La finestra Real Time si era spostata su un altro piano o programma. Il piano %1 e il programma "
     "qui mostrato sono stati riaperti; l'operazione prosegue con essi."},
    {"ps_sets_in_run",
     "The Real Time window is running a plan acquisition: stop it before storing, deleting or "
     "transferring here. Nothing was done.",
     "La finestra Real Time sta eseguendo un'acquisizione del piano: fermarla prima di memorizzare, "
     "cancellare o trasferire qui. Non e' stato fatto nulla."},
    {"ps_program_gone", "The program shown is no longer in the plan %1. Nothing was done.",
     "Il programma mostrato non e' piu' nel piano %1. Non e' stato fatto nulla."},
    {"ps_transfer_nothing_sent", "The link to the instrument is down: nothing was sent.",
     "Il collegamento con lo strumento e' interrotto: non e' stato inviato nulla."},
    {"ps_transfer_lost_preparing",
     "The link to the instrument was lost while it was being prepared: no program of the plan was "
     "written into it.",
     "Il collegamento con lo strumento si e' interrotto durante la preparazione: nessun programma del "
     "piano e' stato scritto."},
    {"ps_transfer_lost_at",
     "The link to the instrument was lost while program %1 was being written: the programs before it "
     "were written, program %1 and those after it were not.",
     "Il collegamento con lo strumento si e' interrotto durante la scrittura del programma %1: i "
     "programmi precedenti sono stati scritti, il programma %1 e i successivi no."},

    // The Download window.
    {"download_nothing",
     "Nothing was downloaded: the instrument did not answer. The listing and the file '%1' keep "
     "what they held.",
     "Non e' stato scaricato nulla: lo strumento non ha risposto. L'elenco e il file '%1' restano "
     "come erano."},

    // The Configuration window.
    {"logo_refused",
     "A logo containing \"ERROR\" cannot be sent: the instrument's answers would read as refusals.",
     "Un logo che contiene \"ERROR\" non puo' essere inviato: le risposte dello strumento "
     "sembrerebbero rifiuti."},
    {"clock_shown", "Instrument time: %1\nInstrument date: %2",
     "Ora dello strumento: %1\nData dello strumento: %2"},
    {"clock_not_read", "Nothing was read: the instrument did not answer the time and date queries.",
     "Non e' stato letto nulla: lo strumento non ha risposto alle richieste di ora e data."},
    // The main window's Tools menu: the handover report (its texts and the questions before it)
    // and the CSV export of the measurement page.
    {"report_title", "Measurement report", "Rapporto di misura"},
    {"report_plan", "Plan:", "Piano:"},
    {"report_span", "Measured:", "Misurato:"},
    {"report_instrument", "Instrument:", "Strumento:"},
    {"report_no_instrument", "not connected", "non collegato"},
    {"report_source", "Rows from:", "Righe da:"},
    {"report_page_source", "the measurement page", "la pagina misure"},
    {"report_written", "Report made:", "Rapporto creato:"},
    {"report_note", "Note:", "Nota:"},
    {"report_summary", "Summary", "Riepilogo"},
    {"report_counts", "Rows: %1   PASS: %2   FAIL: %3", "Righe: %1   PASS: %2   FAIL: %3"},
    {"report_limits",
     "Alarm limits now in the Real Time window (each row keeps the STATUS it was stored with)",
     "Limiti d'allarme ora nella finestra Real Time (ogni riga mantiene lo STATUS con cui e' stata salvata)"},
    {"report_limit_on", "%1: min %2, max %3 (alarm on)", "%1: min %2, max %3 (allarme attivo)"},
    {"report_limit_off", "%1: min %2, max %3 (alarm off)", "%1: min %2, max %3 (allarme non attivo)"},
    {"report_all_rows", "All rows", "Tutte le righe"},
    {"report_failed_only", "Failed only", "Solo FAIL"},
    {"report_none_failed", "No row failed.", "Nessuna riga in FAIL."},
    {"report_no_rows", "No rows.", "Nessuna riga."},
    {"report_trend", "Trend", "Andamento"},
    {"report_page", "Page %1", "Pagina %1"},
    {"report_not_written", "The report could not be written to %1.",
     "Impossibile scrivere il rapporto in %1."},
    {"report_from_page", "Make the report from the measurement page?\n(No: choose a log file.)",
     "Creare il rapporto dalla pagina misure?\n(No: scegliere un file di log.)"},
    {"report_note_prompt",
     "Note for the report (may be left empty):", "Nota per il rapporto (puo' restare vuota):"},
    {"report_log_unreadable", "The log file %1 could not be read.", "Impossibile leggere il file di log %1."},
    {"csv_no_page", "Open the Real Time window first: its measurement page is what is exported.",
     "Aprire prima la finestra Real Time: viene esportata la sua pagina misure."},
    {"csv_separator_prompt", "Field separator, \",\" or \";\":", "Separatore dei campi, \",\" o \";\":"},
    {"csv_bad_separator", "The separator must be \",\" or \";\".",
     "Il separatore deve essere \",\" o \";\"."},
    {"csv_not_written", "The page could not be written to %1.", "Impossibile scrivere la pagina in %1."},
    // The port window and the status strip: adapters kept by name, network lines, Reconnect.
    // %1 the adapter's stable name, %2 the port number.
    {"adapter_missing",
     "The adapter %1 assigned to port %2 is not plugged in. Plug it in and choose the port again, "
     "or give the port another device in this window.",
     "L'adattatore %1 assegnato alla porta %2 non e' collegato. Collegarlo e scegliere di nuovo la "
     "porta, oppure assegnare alla porta un altro dispositivo in questa finestra."},
    // %1 the address (tcp://HOST:PORT), %2 why, as the network layer says it.
    {"network_unreachable",
     "The network line %1 cannot be reached (%2). Check that the serial-to-network server is on "
     "and that its address and port are right.",
     "La linea di rete %1 non e' raggiungibile (%2). Controllare che il server seriale-rete sia "
     "acceso e che indirizzo e porta siano giusti."},
    // The status strip's button after a lost link.
    {"reconnect", "Reconnect", "Riconnetti"},
};

} // namespace

// The language number follows the columns of the Messages table, 0 English and 4 Italian, but only
// 4 is tested here. Any other number gives English, including the columns 1, 2, 3 and 5 that have
// no wording of their own and numbers outside the table, where Messages::text would throw. For
// example, "reconnect" gives "Riconnetti" for 4 and "Reconnect" for 0, 3 or 7. The returned
// QString is an independent copy, so filling its markers leaves the table as it was.
QString own_message(std::string_view key, int language)
{
    // A plain scan from the top that stops at the first match. It does not rely on any order of
    // the rows, which is why new messages can be added to the part of their window instead of
    // being sorted in by key. The row is taken by reference, and text is converted only for the
    // row that matches.
    for (const OwnMessage &m : table) {
        if (m.key == key)
            return QString::fromUtf8(language == 4 ? m.italian : m.english);
    }
    // Reached only when no row matched, in either language. A misspelt key therefore shows up when
    // the call runs, not when it is compiled, and the exception carries the key to find it by. The
    // key is made a std::string first because a literal cannot be joined to a string_view with +.
    throw std::out_of_range("no program message named " + std::string(key));
}

} // namespace zt7
