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
