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
    // The Real Time window's measurement page.
    {"page_full",
     "The measurement page is full (32767 rows): new measurements are not shown on it. "
     "An open log file still receives them; clear the page to show them again.",
     "La pagina misure e' piena (32767 righe): le nuove misure non vi sono mostrate. "
     "Il file di log aperto le riceve comunque; cancellare la pagina per mostrarle di nuovo."},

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
    {"clock_shown", "Instrument time: %1\nInstrument date: %2", "Ora dello strumento: %1\nData dello strumento: %2"},
    {"clock_not_read", "Nothing was read: the instrument did not answer the time and date queries.",
     "Non e' stato letto nulla: lo strumento non ha risposto alle richieste di ora e data."},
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
