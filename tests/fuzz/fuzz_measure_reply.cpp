// The measurement readers over any reply: the BER keys (delete_cr), the level mark (delete_segno)
// and what a label shows of a reading (cell_text). A key that is in the reply yields the text
// after it, never holding a CR; a missing key is a PassFailure and nothing else; a level is a
// finite number; a shown reading is at most 256 characters with no TAB, CR or LF.

#include "engine/measure_rules.h"
#include "instrument/measure_replies.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const char *key : {"CHBER :", "PvBER :", "CFO   :", "MER   :"}) {
        const QString k = QString::fromLatin1(key);
        try {
            const QString value = zt7::delete_cr(k, reply);
            if (!reply.contains(k) || value.contains(QChar(13)) || !reply.contains(k + value))
                std::abort();
        } catch (const zt7::PassFailure &) {
            if (reply.contains(k))
                std::abort();
        }
    }
    if (std::isnan(zt7::delete_segno(reply)) || std::isnan(zt7::delete_segno(reply.mid(1))))
        std::abort();
    const QString shown = zt7::cell_text(reply);
    if (shown.size() > zt7::cell_limit || shown.contains(QLatin1Char('\t')) ||
        shown.contains(QLatin1Char('\r')) || shown.contains(QLatin1Char('\n')))
        std::abort();
    if (reply.size() <= zt7::cell_limit && shown.size() != reply.size())
        std::abort();
    return 0;
}
