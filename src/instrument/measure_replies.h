#pragma once
// Readers of the instrument's measurement answers: the level and C/N answers as a result label
// shows them and as their alarms read them, the "<" / ">" mark of a level outside the range, the
// attenuator a level calls for, and the keyed values of the answer to "BERQPSK?". Pure functions
// over the bare answer the transport delivers (it has already cut the echo and the closing "OK").

#include <QLatin1String>
#include <QString>

#include <optional>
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

// ---- levels: the answers to "LEVANL?" and "LEVDCP?"
//
// One leading character (a blank), then the value field: its first place holds a blank while the
// level lies inside the range the instrument measures, "<" below it and ">" above it, and the
// number follows: "  62.0", " >130.0", "  -45.5".

// The level as a result label shows it: the value field, blanks trimmed ("62.0", ">130.0").
QString level_reading(const QString &reply);
// True when the level lies inside the range: the mark place (the second character) is a blank.
// An answer too short to have a mark place is not inside the range.
bool level_in_range(const QString &reply);
// The attenuator step the channel-power readings want, from the step now set (`atten`, the
// answer to "ATTEN?") and the level in dBuV (`reply`, the answer to "LEVANL?"): one step more
// when the level passes atten * 10 + 60, the same step otherwise. None when the level is outside
// the range (marked "<" or ">"): the attenuator then stays as it is and is not set again.
std::optional<double> attenuator_for_level(const QString &atten, const QString &reply);
// The noise level read on the analog path (an answer to "LEVANL?" on the noise frequency) as
// its label shows it: the whole answer, leading character included, blanks trimmed.
QString analog_noise_reading(const QString &reply);

// ---- C/N: the answers to "LEVCNA?" and "LEVCND?"

// "LEVCNA?" answers three leading characters and then the value: the label shows what follows
// them as it stands (not trimmed), and the alarm reads its number.
QString analog_cn_reading(const QString &reply);
double analog_cn_value(const QString &reply);
// "LEVCND?" answers one leading character and then the value: the label shows the whole answer,
// blanks trimmed, and the alarm reads the number after the leading character.
QString digital_cn_reading(const QString &reply);
double digital_cn_value(const QString &reply);

// The numeric value of a level text, without the "<" or ">" mark the instrument puts before a
// value outside its range: "<20.0" reads 20, " 52.3" reads 52.3.
double delete_segno(const QString &parola);

} // namespace zt7
