/*
 * Gives the program's own texts by name, in English or Italian. Unlike the numbered message table,
 * nothing has to be loaded first: the entries are compile-time constants, and own_message searches
 * them on each call and converts the chosen text to a QString. The markers %1, %2 and so on come
 * back unfilled, and the caller puts the values in, as the Configuration window does with the
 * clock's time and date. No state is kept between calls, so a change of language shows in the next
 * text asked for.
 */
#include "core/own_messages.h"

#include <stdexcept>
#include <string>

namespace zt7 {

namespace {

// One message in both languages. The two texts have to use the same marker numbers for the same
// values, because the caller fills them without knowing which language it got. The numbers, not
// the places, decide what goes where, so a sentence may name them in any order:
// ps_oscillators_changed_elsewhere mentions the plan, %2, before the program, %1. A marker may
// also be repeated, as %2 is in device_access_refused, and one arg value then fills each
// occurrence. Both pointers must be set, since a missing text would come out as an empty string
// rather than as an error.
struct OwnMessage
{
    // The name callers pass to own_message. It has to be unique, because the search stops at the
    // first match and a second entry with the same key would never be shown. Renaming a key means
    // changing its callers as well: they pass it as plain text, so the compiler does not notice a
    // mismatch and the lookup throws when that message is needed.
    std::string_view key;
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
    // Start-up on a database server (--database, or "database" in the kept settings): %1 the
    // server's address, %2 the cause in the server's or the system's words. Each is followed by
    // the offer of the local file (%1 its path); No ends the program.
    {"db_server_unreachable",
     "The database server %1 cannot be reached: %2. Check the address, that the server is running "
     "and that this computer may connect to it; nothing on the server was changed.",
     "Il server del database %1 non e' raggiungibile: %2. Controllare l'indirizzo, che il server sia "
     "in funzione e che questo computer possa collegarvisi; sul server non e' stato modificato nulla."},
    {"db_server_not_ours",
     "The database %1 is not a plan database of this program (%2). It was not opened and nothing in it "
     "was changed: give this program a database of its own (see the README).",
     "Il database %1 non e' un database dei piani di questo programma (%2). Non e' stato aperto e in "
     "esso non e' stato modificato nulla: assegnare a questo programma un database proprio (vedere il "
     "README)."},
    {"db_other_version",
     "The database %1 belongs to another version of this program (%2). It was not opened and nothing in "
     "it was changed: use the version of the program that made it.",
     "Il database %1 appartiene a un'altra versione di questo programma (%2). Non e' stato aperto e in "
     "esso non e' stato modificato nulla: usare la versione del programma che lo ha creato."},
    {"db_server_failed", "The database %1 cannot be used: %2. Nothing on the server was changed.",
     "Il database %1 non puo' essere usato: %2. Sul server non e' stato modificato nulla."},
    {"db_address_invalid", "The database address given in %1 cannot be used: %2.",
     "L'indirizzo del database indicato in %1 non puo' essere usato: %2."},
    {"db_offer_local_file", "Work on the local database file %1 instead? (No ends the program.)",
     "Lavorare invece sul file database locale %1? (No chiude il programma.)"},
    // The status strip: which database the program works on (%1 the file or the server).
    {"db_shown_file", "Database: %1", "Database: %1"},
    {"db_shown_server", "Database on the server: %1", "Database sul server: %1"},
    // Start-up: the database file refused as it is (%1 the file).
    {"db_not_sqlite",
     "The database file %1 cannot be used: it is not an SQLite database. Move it away and start "
     "again: the file has not been changed.",
     "Il file database %1 non puo' essere usato: non e' un database SQLite. Spostarlo altrove e "
     "riavviare: il file non e' stato modificato."},
    {"db_read_only",
     "The database file %1 cannot be used: it is read-only. Make it writable and start again: "
     "the file has not been changed.",
     "Il file database %1 non puo' essere usato: e' di sola lettura. Renderlo scrivibile e "
     "riavviare: il file non e' stato modificato."},
    // A file the program writes (the CSV export, the report, the chart image) that was not
    // written whole: %1 the file, %2 why, as the system says it.
    {"file_not_written",
     "The file %1 was not written (%2). A file of that name that was there before keeps what it held.",
     "Il file %1 non e' stato scritto (%2). Un file con quel nome gia' presente resta com'era."},
    // A log file with a line longer than a row of the measurement page can be (%1 the line;
    // for the report %1 the file, %2 the line).
    {"log_line_too_long",
     "The log file could not be loaded whole: line %1 is longer than a row of the measurement page "
     "can be. The rows before it are shown.",
     "Il file di log non e' stato caricato per intero: la riga %1 e' piu' lunga di quanto possa "
     "essere una riga della pagina misure. Sono mostrate le righe precedenti."},
    {"report_log_line_too_long",
     "The file %1 is not a measurement log: line %2 is longer than a row of the measurement page can "
     "be. No report was made.",
     "Il file %1 non e' un log di misure: la riga %2 e' piu' lunga di quanto possa essere una riga "
     "della pagina misure. Il rapporto non e' stato creato."},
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
    // Texts typed for the instrument (satellite names, the logo) and the satellite list it gave.
    // %1 the character, as "€" (U+20AC).
    {"text_not_carried",
     "The character %1 cannot be sent to the instrument: the line carries only Latin-1 characters "
     "(one byte each). Nothing was sent.",
     "Il carattere %1 non puo' essere inviato allo strumento: la linea trasporta solo caratteri "
     "Latin-1 (un byte ciascuno). Non e' stato inviato nulla."},
    {"asl_no_slots",
     "The instrument listed no satellite slots: nothing was sent. Open the window again to read the "
     "list anew.",
     "Lo strumento non ha elencato alcuna posizione satellite: non e' stato inviato nulla. Aprire di "
     "nuovo la finestra per rileggere la lista."},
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
    // The Plan Setup window: what Enter in the oscillator list wrote when the program update
    // after it failed (%1 the oscillator 1-4, %2 its value, %3 why the program was not stored),
    // and a logger table listed past the instrument's positions.
    {"ps_osc_written_program_not_stored",
     "Oscillator %1 was written as %2 MHz; the program was not stored: %3",
     "L'oscillatore %1 e' stato scritto con %2 MHz; il programma non e' stato memorizzato: %3"},
    {"ps_level_min_not_number_reason", "the minimum level limit \"%1\" is not a number.",
     "il livello minimo d'allarme \"%1\" non e' un numero."},
    // The Plan Setup window and other stations on the same database: a program or the plan's
    // oscillators saved by another station since they were shown (%1 the program number, %2 the
    // plan), a program or a plan deleted there (%1 the plan deleted, %2 the plan now shown), and
    // the server lost under a store (%1 what the database said).
    {"ps_program_changed_elsewhere",
     "Program %1 of the plan %2 has been changed by another station since it was shown here: nothing was "
     "stored, so that the other station's change is not overwritten.\nReload the program as it is stored "
     "now? Yes shows the stored program (what was typed here is dropped); No keeps the fields as typed, "
     "and storing them stays refused until the program is reloaded.",
     "Il programma %1 del piano %2 e' stato modificato da un'altra postazione dopo essere stato mostrato "
     "qui: non e' stato memorizzato nulla, per non sovrascrivere la modifica dell'altra postazione.\n"
     "Ricaricare il programma come e' memorizzato ora? Si' mostra il programma memorizzato (quanto "
     "digitato qui va perso); No mantiene i campi come digitati, e la memorizzazione resta rifiutata "
     "finche' il programma non viene ricaricato."},
    {"ps_oscillators_changed_elsewhere",
     "The oscillators of the plan %2 have been changed by another station since they were shown here: "
     "program %1 was not stored, nothing was written.\nReload the program and the oscillators as they "
     "are stored now? Yes shows them (what was typed here is dropped); No keeps the fields as typed, and "
     "storing them stays refused until they are reloaded.",
     "Gli oscillatori del piano %2 sono stati modificati da un'altra postazione dopo essere stati "
     "mostrati qui: il programma %1 non e' stato memorizzato, nulla e' stato scritto.\nRicaricare il "
     "programma e gli oscillatori come sono memorizzati ora? Si' li mostra (quanto digitato qui va "
     "perso); No mantiene i campi come digitati, e la memorizzazione resta rifiutata finche' non "
     "vengono ricaricati."},
    {"ps_program_deleted_elsewhere",
     "Program %1 has been deleted from the plan %2 by another station: nothing was stored. The window "
     "shows the plan's first program.",
     "Il programma %1 e' stato cancellato dal piano %2 da un'altra postazione: non e' stato memorizzato "
     "nulla. La finestra mostra il primo programma del piano."},
    {"ps_plan_deleted_elsewhere",
     "The plan %1 has been deleted by another station: nothing was stored. The window now shows the "
     "plan %2.",
     "Il piano %1 e' stato cancellato da un'altra postazione: non e' stato memorizzato nulla. La "
     "finestra mostra ora il piano %2."},
    {"ps_plan_deleted_elsewhere_transfer",
     "The plan %1 has been deleted by another station: nothing was sent to the instrument. The window "
     "now shows the plan %2.",
     "Il piano %1 e' stato cancellato da un'altra postazione: allo strumento non e' stato inviato "
     "nulla. La finestra mostra ora il piano %2."},
    {"ps_store_server_lost",
     "The program was not stored, nothing was written: %1\nThe fields keep what was typed: store again "
     "once the server answers.",
     "Il programma non e' stato memorizzato, nulla e' stato scritto: %1\nI campi mantengono quanto "
     "digitato: memorizzare di nuovo quando il server risponde."},
    {"ps_logger_table_cut",
     "The instrument listed more logger table entries than its 42 positions: the first 42 were read and "
     "the rest of the listing was ignored.",
     "Lo strumento ha elencato piu' voci della tabella datalogger delle sue 42 posizioni: sono state lette "
     "le prime 42 e il resto dell'elenco e' stato ignorato."},

    // Plan files, in the Plan Setup window and the command-line program. A refusal names the
    // line (%1) and the field (%2) of the first problem and says what is wrong (%3).
    {"plan_file_refused_at_field", "The plan file was refused, nothing was written: line %1, field %2: %3",
     "Il file del piano e' stato rifiutato, non e' stato scritto nulla: riga %1, campo %2: %3"},
    {"plan_file_refused_at_line", "The plan file was refused, nothing was written: line %1: %2",
     "Il file del piano e' stato rifiutato, non e' stato scritto nulla: riga %1: %2"},
    {"plan_file_not_json", "it is not JSON (%1)", "non e' JSON (%1)"},
    {"plan_file_not_object", "an object { ... } is needed here", "qui serve un oggetto { ... }"},
    {"plan_file_format", "this is not a plan file (\"format\" must be \"%1\")",
     "non e' un file di piano (\"format\" deve essere \"%1\")"},
    {"plan_file_version", "this program reads plan files of version %1 only",
     "questo programma legge solo file di piano della versione %1"},
    {"plan_file_missing", "the field is missing", "il campo manca"},
    {"plan_file_unknown", "the field is unknown to this program", "il campo non e' noto a questo programma"},
    {"plan_file_type", "the value must be a %1", "il valore deve essere: %1"},
    {"plan_file_range", "the value must be %1", "il valore deve essere: %1"},
    {"plan_file_duplicate", "%1 is used by an earlier program of the plan already",
     "%1 e' gia' usato da un programma precedente del piano"},
    {"plan_file_no_programs", "a plan has at least one program", "un piano ha almeno un programma"},
    {"pf_text", "text in quotes", "testo tra virgolette"},
    {"pf_whole", "whole number", "numero intero"},
    {"pf_number", "number", "numero"},
    {"pf_flag", "true or false", "true o false"},
    {"pf_oscillators", "list of 4 numbers", "lista di 4 numeri"},
    {"pf_programs", "list of programs", "lista di programmi"},
    {"pf_between", "from %1 to %2", "da %1 a %2"},
    {"pf_range_number", "three digits, 000 to 099", "tre cifre, da 000 a 099"},
    {"pf_range_frequency", "a number of MHz of at most 6 characters",
     "un numero di MHz di al massimo 6 caratteri"},
    {"pf_range_symbol_rate", "from 1500 to 45000 (kSymbol/s), as text",
     "da 1500 a 45000 (kSymbol/s), come testo"},
    {"pf_range_logger", "empty, or from 0 to 41, as text", "vuoto, o da 0 a 41, come testo"},
    {"pf_range_limit", "a decimal number such as 20, -40.5 or 1E-8, as text",
     "un numero decimale come 20, -40.5 o 1E-8, come testo"},
    {"pf_range_name", "1 to 10 characters in capitals, without blanks around",
     "da 1 a 10 caratteri maiuscoli, senza spazi intorno"},
    {"json_not_utf8", "the file is not UTF-8 text", "il file non e' testo UTF-8"},
    {"json_trailing", "text after the end of the document", "testo dopo la fine del documento"},
    {"json_unexpected", "unexpected text", "testo inatteso"},
    {"json_deep", "nested too deep", "annidato troppo in profondita'"},
    {"json_end", "unexpected end of the file", "fine del file inattesa"},
    {"json_char", "unexpected character '%1'", "carattere inatteso '%1'"},
    {"json_name", "a field name in quotes was expected", "era atteso un nome di campo tra virgolette"},
    {"json_twice", "the field \"%1\" is given twice", "il campo \"%1\" e' dato due volte"},
    {"json_colon", "':' was expected after a field name", "era atteso ':' dopo un nome di campo"},
    {"json_comma_brace", "',' or '}' was expected", "era atteso ',' o '}'"},
    {"json_comma_bracket", "',' or ']' was expected", "era atteso ',' o ']'"},
    {"json_control", "a control character inside a text", "un carattere di controllo in un testo"},
    {"json_escape", "a bad escape inside a text", "una sequenza di escape errata in un testo"},
    {"json_unclosed", "a text without its closing quote", "un testo senza le virgolette di chiusura"},
    {"json_number", "a bad number", "un numero errato"},
    {"plan_file_not_written", "The plan file %1 could not be written: nothing was written.",
     "Impossibile scrivere il file del piano %1: non e' stato scritto nulla."},
    {"plan_file_not_read", "The plan file %1 could not be read.",
     "Impossibile leggere il file del piano %1."},
    {"plan_file_too_large", "The file %1 is too large to be a plan file.",
     "Il file %1 e' troppo grande per essere un file di piano."},
    {"plan_import_replace", "A plan named %1 exists already. Replace it with the plan of the file?",
     "Esiste gia' un piano di nome %1. Sostituirlo con il piano del file?"},

    // The Download window.
    {"download_nothing",
     "Nothing was downloaded: the instrument did not answer. The listing and the file '%1' keep "
     "what they held.",
     "Non e' stato scaricato nulla: lo strumento non ha risposto. L'elenco e il file '%1' restano "
     "come erano."},
    // The Download window. A download that brought nothing: what happened (%1 the command), then
    // where the last download is (%1 its temporary file).
    {"download_not_sent_link",
     "Nothing was downloaded: the link to the instrument is down, so \"%1\" was not sent.",
     "Non e' stato scaricato nulla: il collegamento con lo strumento e' interrotto, quindi \"%1\" non "
     "e' stato inviato."},
    {"download_not_sent_muted",
     "Nothing was downloaded: commands to the instrument are held at this moment, so \"%1\" was not "
     "sent.",
     "Non e' stato scaricato nulla: i comandi allo strumento sono sospesi in questo momento, quindi "
     "\"%1\" non e' stato inviato."},
    {"download_refused",
     "Nothing was downloaded: the instrument refused \"%1\" three times, and the link was closed.",
     "Non e' stato scaricato nulla: lo strumento ha rifiutato \"%1\" tre volte e il collegamento e' "
     "stato chiuso."},
    {"download_no_answer",
     "Nothing was downloaded: the instrument did not answer \"%1\", and the link was closed.",
     "Non e' stato scaricato nulla: lo strumento non ha risposto a \"%1\" e il collegamento e' stato "
     "chiuso."},
    {"download_cut",
     "Nothing was downloaded: the listing of \"%1\" did not come to its end in time, and the link was "
     "closed.",
     "Non e' stato scaricato nulla: l'elenco di \"%1\" non e' arrivato alla fine in tempo e il "
     "collegamento e' stato chiuso."},
    {"download_too_long",
     "Nothing was downloaded: the listing of \"%1\" passed 64 MB without ending, and the link was "
     "closed.",
     "Non e' stato scaricato nulla: l'elenco di \"%1\" ha superato 64 MB senza terminare e il "
     "collegamento e' stato chiuso."},
    {"download_kept_in", "The listing is as it was, and the last download is kept in the file '%1'.",
     "L'elenco e' rimasto com'era, e l'ultimo scaricamento e' conservato nel file '%1'."},
    {"download_kept_nowhere",
     "The listing is as it was; no download of this window has been written to a file.",
     "L'elenco e' rimasto com'era; nessuno scaricamento di questa finestra e' stato scritto in un file."},
    // Opening a .dwl that the listing cannot be read from (%1 the file; %2 its size and %3 the
    // most the listing holds, in bytes).
    {"dwl_not_a_file",
     "'%1' is not a plain file (it is a device, a pipe or a folder): a listing is opened only from a "
     "file. Nothing was read.",
     "'%1' non e' un file normale (e' un dispositivo, una pipe o una cartella): un elenco si apre solo "
     "da un file. Non e' stato letto nulla."},
    {"dwl_too_big",
     "The file '%1' is %2 bytes long: the listing of this window holds at most %3 bytes. Nothing was "
     "read.",
     "Il file '%1' e' lungo %2 byte: l'elenco di questa finestra contiene al massimo %3 byte. Non e' "
     "stato letto nulla."},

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
    {"report_page", "Page %1 of %2", "Pagina %1 di %2"},
    {"report_not_written", "The report could not be written to %1.",
     "Impossibile scrivere il rapporto in %1."},
    {"report_from_page", "Make the report from the measurement page?\n(No: choose a log file.)",
     "Creare il rapporto dalla pagina misure?\n(No: scegliere un file di log.)"},
    {"report_log_unreadable", "The log file %1 could not be read.", "Impossibile leggere il file di log %1."},
    // The report dialog (its captions are also the header block's in the PDF), the signatures
    // and the PDF's document information (%1 the report's title, %2 the job number).
    {"report_dialog_title", "Report", "Rapporto"},
    {"report_customer", "Customer", "Cliente"},
    {"report_site", "Site address", "Indirizzo dell'impianto"},
    {"report_technician", "Technician", "Tecnico"},
    {"report_job", "Job number", "Numero commessa"},
    {"report_note_caption", "Note (may be left empty)", "Nota (puo' restare vuota)"},
    {"report_signatures", "Signatures", "Firme"},
    {"report_sign_technician", "Technician's signature", "Firma del tecnico"},
    {"report_sign_customer", "Customer's signature", "Firma del cliente"},
    {"report_pdf_title", "%1, job %2", "%1, commessa %2"},
    {"report_pdf_subject", "Signal-level measurements", "Misure del livello di segnale"},
    {"csv_no_page", "Open the Real Time window first: its measurement page is what is exported.",
     "Aprire prima la finestra Real Time: viene esportata la sua pagina misure."},
    {"csv_separator_prompt", "Field separator, \",\" or \";\":", "Separatore dei campi, \",\" o \";\":"},
    {"csv_bad_separator", "The separator must be \",\" or \";\".",
     "Il separatore deve essere \",\" o \";\"."},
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
    // A meter held by another program (%1 the device, %2 the holder's process id): a meter answers
    // one program at a time.
    {"device_locked_pid",
     "The meter on %1 is in use by another program (process %2): it holds the meter from its probe "
     "until it chooses another port or ends. End it or let it choose another port, then choose this "
     "port again.",
     "Lo strumento su %1 e' in uso da un altro programma (processo %2): lo tiene dalla sua verifica "
     "finche' non sceglie un'altra porta o termina. Chiuderlo o fargli scegliere un'altra porta, poi "
     "scegliere di nuovo questa porta."},
    {"device_locked",
     "The meter on %1 is in use by another program: it holds the meter from its probe until it "
     "chooses another port or ends. End it or let it choose another port, then choose this port again.",
     "Lo strumento su %1 e' in uso da un altro programma: lo tiene dalla sua verifica finche' non "
     "sceglie un'altra porta o termina. Chiuderlo o fargli scegliere un'altra porta, poi scegliere di "
     "nuovo questa porta."},
    // The status strip's button after a lost link.
    {"reconnect", "Reconnect", "Riconnetti"},
    // The network line and the kept settings. %1 the command whose answer cannot come.
    {"link_line_closed",
     "The network line was closed by the other side: the answer to \"%1\" cannot come. The link is "
     "lost: check the serial-to-network server, then choose the port again or press Reconnect.",
     "La linea di rete e' stata chiusa dall'altra parte: la risposta a \"%1\" non puo' arrivare. Il "
     "collegamento e' perso: controllare il server seriale-rete, poi scegliere di nuovo la porta o "
     "premere Riconnetti."},
    // The kept settings file (the adapters assigned to port numbers) was not read; %1 the file.
    {"settings_not_a_file",
     "The settings file %1 is not a regular file, so it was not read: the port numbers open their "
     "standard devices, and adapters assigned in this run are kept until it ends.",
     "Il file delle impostazioni %1 non e' un file normale e non e' stato letto: i numeri di porta "
     "aprono i loro dispositivi standard, e gli adattatori assegnati in questa sessione valgono fino "
     "alla sua fine."},
    // %2 its size, %3 the largest size read, both in bytes.
    {"settings_too_large",
     "The settings file %1 holds %2 bytes, more than the %3 a settings file of this program can "
     "need, so it was not read: the port numbers open their standard devices, and adapters assigned "
     "in this run are kept until it ends.",
     "Il file delle impostazioni %1 contiene %2 byte, piu' dei %3 che servono alle impostazioni di "
     "questo programma, e non e' stato letto: i numeri di porta aprono i loro dispositivi standard, e "
     "gli adattatori assegnati in questa sessione valgono fino alla sua fine."},

    // The command-line program, zt7ctl: its connection, its files and its words on success.
    {"ctl_port_number", "There is no port %1: the port numbers are 1 to 10.",
     "Non esiste la porta %1: i numeri di porta vanno da 1 a 10."},
    {"ctl_port_not_opened", "The port %1 could not be opened: %2", "Impossibile aprire la porta %1: %2"},
    {"ctl_no_answer", "No instrument answered on %1: check the instrument, the cable and the port.",
     "Nessuno strumento ha risposto su %1: controllare lo strumento, il cavo e la porta."},
    {"ctl_link_lost", "The link to the instrument on %1 was lost.",
     "Il collegamento con lo strumento su %1 si e' interrotto."},
    {"ctl_no_database", "There is no database %1: nothing was made.",
     "Il database %1 non esiste: non e' stato creato nulla."},
    {"ctl_server_empty",
     "The database %1 holds no tables of this program yet: nothing was made. \"plan import\", \"db copy "
     "--to\" or zt7remote started on it make them.",
     "Il database %1 non contiene ancora tabelle di questo programma: non e' stato creato nulla. \"plan "
     "import\", \"db copy --to\" o zt7remote avviato su di esso le creano."},
    {"ctl_input_failed", "The file %1 could not be read: %2", "Impossibile leggere il file %1: %2"},
    {"ctl_input_too_large", "The file %1 is too large for what it should hold.",
     "Il file %1 e' troppo grande per quello che dovrebbe contenere."},
    {"ctl_output_failed", "The file %1 could not be written (%2): nothing was written.",
     "Impossibile scrivere il file %1 (%2): non e' stato scritto nulla."},
    // %1 the file, %2 why, %3 the bytes of whole lines it keeps.
    {"ctl_output_cut",
     "The file %1 could not be written whole (%2): it was cut back to its last whole line, %3 bytes.",
     "Impossibile scrivere per intero il file %1 (%2): e' stato riportato all'ultima riga intera, %3 byte."},
    {"ctl_not_confirmed", "Not confirmed: give --yes to go on without being asked. Nothing was sent.",
     "Non confermato: usare --yes per procedere senza domanda. Non e' stato inviato nulla."},
    {"ctl_cancelled", "Cancelled: nothing was sent.", "Annullato: non e' stato inviato nulla."},
    // %1 the firmware answer, %2 its level, %3 the device.
    {"ctl_probe_result", "%1\nfirmware level %2 on %3", "%1\nlivello firmware %2 su %3"},
    {"ctl_no_plan", "There is no plan %1.", "Non esiste il piano %1."},
    {"ctl_plan_heading", "Plan %1, oscillators %2 %3 %4 %5 MHz", "Piano %1, oscillatori %2 %3 %4 %5 MHz"},
    {"ctl_plan_exists", "A plan named %1 exists already: give --replace to replace it. Nothing was written.",
     "Esiste gia' un piano di nome %1: usare --replace per sostituirlo. Non e' stato scritto nulla."},
    {"ctl_plan_imported", "Plan %1 imported: %2 programs.", "Piano %1 importato: %2 programmi."},
    // zt7ctl db copy: %1 the source's address or file, %2 the target's.
    {"ctl_a_plan_name", "a plan's name", "il nome di un piano"},
    {"ctl_copy_needs_both", "The command \"db copy\" needs --from FILE_OR_URL and --to FILE_OR_URL.",
     "Il comando \"db copy\" richiede --from FILE_OR_URL e --to FILE_OR_URL."},
    {"ctl_copy_own_options",
     "The command \"db copy\" takes its databases from --from and --to, not from --database or "
     "--app-data-folder.",
     "Il comando \"db copy\" prende i database da --from e --to, non da --database o --app-data-folder."},
    {"ctl_copy_same", "The source and the target are the same database, %1: nothing was copied.",
     "L'origine e la destinazione sono lo stesso database, %1: non e' stato copiato nulla."},
    // %2 the plan asked for.
    {"ctl_copy_no_plan", "The database %1 has no plan %2: nothing was copied.",
     "Il database %1 non contiene il piano %2: non e' stato copiato nulla."},
    // %1 the engine's words: which plan or satellite the target has already.
    {"ctl_copy_exists", "%1 The option for that is --replace.", "%1 L'opzione per farlo e' --replace."},
    {"ctl_copy_failed", "The copy failed, and the target is as it was: %1",
     "La copia non e' riuscita e la destinazione e' rimasta com'era: %1"},
    // %3 plans, %4 programs, %5 configurations, %6 satellites written, %7 satellites the target
    // held already with the same data; the plans follow, one a line.
    {"ctl_copied",
     "Copied from %1 to %2: %3 plans, %4 programs, %5 configurations, %6 satellites; %7 satellites were "
     "there already with the same data.",
     "Copiati da %1 a %2: %3 piani, %4 programmi, %5 configurazioni, %6 satelliti; %7 satelliti erano "
     "gia' presenti con gli stessi dati."},
    {"ctl_copied_replaced", "%1 (replaced)", "%1 (sostituito)"},
    {"ctl_bad_value", "The option %1 takes %3, not \"%2\".", "L'opzione %1 accetta %3, non \"%2\"."},
    // zt7ctl measure. %1 the quantity, %2 its path.
    {"ctl_measure_other_path", "%1 is not read on the %2 path: give --analog or --digital for it.",
     "%1 non si legge sul percorso %2: indicare --analog o --digital."},
    {"ctl_measure_no_alarm", "%1 has no alarm.", "%1 non ha allarme."},
    {"ctl_measure_no_limits", "The limits of the alarm of %1 are given as --alarm %1=MIN:MAX.",
     "I limiti dell'allarme di %1 si indicano con --alarm %1=MIN:MAX."},
    // %1 the passes done.
    {"ctl_measure_lost", "The link was lost during pass %1: the passes before it are kept.",
     "Collegamento perso durante la misura %1: le misure precedenti sono conservate."},
    {"ctl_measure_done", "%1 passes measured.", "%1 misure eseguite."},
    {"ctl_progress_programs", "program %1 of %2", "programma %1 di %2"},
    // zt7ctl tune. %1 the plan, %2 the program, %3 its frequency; %1 an option.
    {"ctl_no_program", "The plan %1 has no program %2.", "Il piano %1 non ha il programma %2."},
    {"ctl_program_not_measured",
     "The program %2 of the plan %1 is not measured (its monitor is off): the Real Time window does not "
     "load it either.",
     "Il programma %2 del piano %1 non e' misurato (monitor disattivato): nemmeno la finestra Real Time lo "
     "carica."},
    {"ctl_plan_and_program", "--plan and --program go together.",
     "--plan e --program vanno indicati insieme."},
    {"ctl_plan_option", "%1 does not go with --plan: the program brings its own tuning.",
     "%1 non si usa con --plan: il programma porta la propria sintonia."},
    {"ctl_program_loaded", "Program %2 of the plan %1 loaded: its frequency %3 goes out with the next pass.",
     "Programma %2 del piano %1 caricato: la sua frequenza %3 parte con la misura successiva."},
    {"ctl_tuned", "The instrument is set up.", "Lo strumento e' impostato."},
    {"ctl_transferred", "Plan %1 written into the instrument: %2 programs.",
     "Piano %1 scritto nello strumento: %2 programmi."},
    {"ctl_download_nothing",
     "Nothing was downloaded: the instrument did not answer. The file %1 was not touched.",
     "Non e' stato scaricato nulla: lo strumento non ha risposto. Il file %1 non e' stato toccato."},
    {"ctl_progress_bytes", "%1 bytes received, %2 bytes/s", "%1 byte ricevuti, %2 byte/s"},
    {"ctl_downloaded", "%1 bytes written to %2.", "%1 byte scritti in %2."},
    {"ctl_no_locator", "The instrument (%1) has no satellite locator: nothing was sent.",
     "Lo strumento (%1) non ha il localizzatore satellitare: non e' stato inviato nulla."},
    {"ctl_table_not_read", "The instrument's satellite table could not be read.",
     "Impossibile leggere la tabella satelliti dello strumento."},
    {"ctl_block_missing", "The instrument's table holds no complete block for slot %1: nothing was written.",
     "La tabella dello strumento non contiene un blocco completo per la posizione %1: non e' stato scritto "
     "nulla."},
    {"ctl_backed_up", "%1 slots written to %2.", "%1 posizioni scritte in %2."},
    {"ctl_backup_bad", "The file %1 is not a satellite backup of this program (%2): nothing was sent.",
     "Il file %1 non e' un salvataggio satelliti di questo programma (%2): non e' stato inviato nulla."},
    {"ctl_progress_slots", "slot %1 of %2", "posizione %1 di %2"},
    {"ctl_slot_refused", "The instrument refused the block of slot %1: the slots before it were written.",
     "Lo strumento ha rifiutato il blocco della posizione %1: le posizioni precedenti sono state scritte."},
    {"ctl_restored", "%1 slots written into the instrument.", "%1 posizioni scritte nello strumento."},
    {"ctl_logo_not_read", "The instrument did not answer the logo query.",
     "Lo strumento non ha risposto alla richiesta del logo."},
    {"ctl_logo_too_long", "A logo holds at most %1 characters: nothing was sent.",
     "Un logo contiene al massimo %1 caratteri: non e' stato inviato nulla."},
    {"ctl_confirm_delete_all", "Delete every entry of the instrument's data logger.",
     "Cancella tutte le acquisizioni del datalogger dello strumento."},
    {"ctl_confirm_restore", "Write %1 slots of the backup into the instrument's satellite table.",
     "Scrive %1 posizioni del salvataggio nella tabella satelliti dello strumento."},
    // Printing: %1 the printer or the PDF file, %2 the cause in the system's words.
    {"print_no_printer", "No printer is installed and no PDF file was chosen: nothing was printed.",
     "Non e' installata alcuna stampante e non e' stato scelto un file PDF: non e' stato stampato nulla."},
    {"print_pdf_not_written", "The PDF file %1 was not written (%2).",
     "Il file PDF %1 non e' stato scritto (%2)."},
    {"print_pdf_failed", "Printing into the PDF file %1 failed.",
     "La stampa nel file PDF %1 non e' riuscita."},
    {"print_pdf_incomplete",
     "The PDF file %1 was not written: the printout came out incomplete (is the disk of the temporary "
     "folder %2 full?).",
     "Il file PDF %1 non e' stato scritto: la stampa e' risultata incompleta (il disco della cartella "
     "temporanea %2 e' pieno?)."},
    {"print_not_started", "Printing on %1 could not start.", "Impossibile avviare la stampa su %1."},
    {"print_failed", "Printing on %1 failed.", "La stampa su %1 non e' riuscita."},
    // The port window: the device exists but this user may not open it (%1 the device, %2 the
    // group it belongs to).
    {"device_access_refused",
     "Access to %1 was refused.\nThe device belongs to the group \"%2\": add your user to it, for "
     "example with\n    sudo usermod -aG %2 $USER\nthen log out and in again.",
     "Accesso a %1 negato.\nIl dispositivo appartiene al gruppo \"%2\": aggiungere il proprio utente "
     "al gruppo, per esempio con\n    sudo usermod -aG %2 $USER\npoi uscire e rientrare nella sessione."},
    // The trend window, the report or the CSV export asked for, and the module that holds them
    // cannot be loaded (%1 the files looked for, or the loader's own words).
    {"trend_module_missing",
     "The trend window, the report and the CSV export cannot be used: their module could not be "
     "loaded (%1). Reinstall the program; everything else works as before.",
     "La finestra del trend, il rapporto e l'esportazione CSV non possono essere usati: il loro "
     "modulo non e' stato caricato (%1). Reinstallare il programma; tutto il resto funziona come "
     "prima."},
    // The port window: the line a port number leads to needs the program's line module, which
    // could not be loaded (%1 the device, %2 why).
    {"line_unavailable",
     "The program cannot open %1: %2. Reinstall the program; the serial devices of this computer "
     "(/dev/...) can still be used.",
     "Il programma non puo' aprire %1: %2. Reinstallare il programma; i dispositivi seriali di "
     "questo computer (/dev/...) possono ancora essere usati."},
};

} // namespace

// Returns the text with its markers still in it; filling them is the caller's part. Where several
// values go in, one arg call with all of them, as for clock_shown, is the sturdier form: in a
// chain of single calls, a file name such as "a%2b" put in for %1 would have its own %2 replaced
// by the next value. The key is read only during the call and not kept, so a temporary string will
// do. The returned QString holds its own copy of the text and is unaffected by a later change of
// language.
QString own_message(std::string_view key, Language language)
{
    // The search runs from the top and compares key by key, so the order of the entries does not
    // matter to callers and they can stay grouped by window. The array takes its length from its
    // entries and the loop follows it, so a new message needs no count changed elsewhere. The cost
    // grows with the table, which is small beside showing a dialog but worth knowing before
    // calling this in a tight loop.
    for (const OwnMessage &m : table) {
        // Comparing string views compares the characters and the length, not addresses, and it
        // respects case. A key that is only the beginning of another therefore does not match it:
        // ps_level_min_not_number and ps_level_min_not_number_reason are told apart, although the
        // first is a prefix of the second. Italian is the one value that selects the Italian text;
        // any other value of language falls to English, the same rule language_of_column follows.
        // The literals are read as UTF-8, so accented letters may be used in new texts.
        if (m.key == key)
            return QString::fromUtf8(language == Language::Italian ? m.italian : m.english);
    }
    // Reached when no entry has the key, which includes an empty key. A mistyped name such as
    // "logo_refuse" thus raises an exception that names it, instead of showing an empty box. Since
    // callers pass the result straight to a dialog, the exception comes while the arguments are
    // being worked out and the dialog does not open. The key is turned into a std::string first
    // because a string view cannot be joined to a literal with a plus sign, and the exception
    // keeps its own copy of the finished text.
    throw std::out_of_range("no program message named " + std::string(key));
}

} // namespace zt7
