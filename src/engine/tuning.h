#pragma once
// What Enter in the tuning boxes of the Real Time window sends: the box's text brought into the
// instrument's range, shown, then sent. The window's Enter handlers and the measurement pass,
// which tunes the instrument again through the same entries, both go through here, so the pass
// sends exactly what the operator's Enter would.

#include <QString>

#include <functional>

namespace zt7 {

class Modulo1;
struct FrequencyBand;

// Puts a corrected entry where it is shown (the box, or the pass's observer), before its command
// goes out.
using ShowEntry = std::function<void(const QString &)>;

// One exchange: the command written into the transport's cmd_text and sent.
void exchange(Modulo1 &link, const QString &command);

// The frequency box: the text brought into the band (clamp_frequency), then "FREQ <text>".
// Returns the text sent.
QString enter_frequency(Modulo1 &link, const QString &typed, const FrequencyBand &band,
                        const ShowEntry &show);
// The bandwidth box: the text brought to 01..40 (clamp_bandwidth), then "CHBW <text>".
QString enter_bandwidth(Modulo1 &link, const QString &typed, const ShowEntry &show);
// The symbol-rate box: the text brought into 1500..45000 (clamp_symbol_rate), then
// "SYMBRATEQPSK <text>".
QString enter_symbol_rate(Modulo1 &link, const QString &typed, const ShowEntry &show);

// The noise frequency the noise readings tune to: the noise box follows the band rule of the
// frequency box, except that an empty box or 0 means the top of the band (away from the carriers
// a plan usually sits on).
QString noise_entry(const QString &typed, const FrequencyBand &band);

} // namespace zt7
