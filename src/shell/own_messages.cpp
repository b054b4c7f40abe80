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
