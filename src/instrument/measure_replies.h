#pragma once
// Readers of the instrument's measurement answers: the keyed values of the answer to "BERQPSK?"
// and the "<" / ">" mark of a level outside the range. Pure functions over the bare answer the
// transport delivers (it has already cut the echo and the closing "OK").

#include <QLatin1String>
#include <QString>

#include <stdexcept>

namespace zt7 {

// A reading that cannot be taken (a reply without the expected key). It ends the measurement
// pass at once.
struct PassFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The keys of the four values in the answer to "BERQPSK?", each at the start of its own line,
// blanks included: the instrument pads them to one width.
inline constexpr QLatin1String chber_key{"CHBER :"};
inline constexpr QLatin1String pvber_key{"PvBER :"};
inline constexpr QLatin1String cfo_key{"CFO   :"};
inline constexpr QLatin1String mer_key{"MER   :"};

// The text that follows the key `cosa` in the reply `dove`, up to (not including) the first CR at
// or after the key, or to the end of the reply when no CR follows. Keys match exactly, case and
// blanks included ("CHBER :", "MER   :"); nothing is trimmed. Throws PassFailure when the key is
// not in the reply.
QString delete_cr(const QString &cosa, const QString &dove);

// The numeric value of a level text, without the "<" or ">" mark the instrument puts before a
// value outside its range: "<20.0" reads 20, " 52.3" reads 52.3.
double delete_segno(const QString &parola);

} // namespace zt7
