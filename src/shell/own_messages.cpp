#include "shell/own_messages.h"

#include <stdexcept>
#include <string>

namespace zt7 {

namespace {

struct OwnMessage
{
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

QString own_message(std::string_view key, int language)
{
    for (const OwnMessage &m : table) {
        if (m.key == key)
            return QString::fromUtf8(language == 4 ? m.italian : m.english);
    }
    throw std::out_of_range("no program message named " + std::string(key));
}

} // namespace zt7
