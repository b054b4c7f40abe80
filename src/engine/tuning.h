#pragma once
// What Enter in the tuning boxes of the Real Time window sends: the box's text brought into the
// instrument's range, shown, then sent. The window's Enter handlers and the measurement pass,
// which tunes the instrument again through the same entries, both go through here, so the pass
// sends exactly what the operator's Enter would.

#include <QString>

#include <functional>
#include <optional>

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

// The choices of the tuning panel's lists, options and menu, as their Click handlers send them.
// A window filling its own controls (a program being loaded) sends none of them but the
// oscillator option's frequency query: silent says so.

// The oscillator option: unless silent, "LOCOSC 00" for the first IF, or the oscillator
// "LOCOSC 1 A <lo>" then "LOCOSC 1 A"; then, always, "FREQ?". The answer is the frequency the
// instrument is on now, as it came (nullopt without an answer: link down, commands muted).
std::optional<QString> choose_oscillator_option(Modulo1 &link, bool firstIf, const QString &lo, bool silent);
// The LNB supply list (0 "OFF", 1 "13V", 2 "18V"): "LNB 00", or "LNVOLT 13" / "LNVOLT 18"
// then "LNB 01". Any other index sends nothing.
void choose_lnb_supply(Modulo1 &link, int index);
// The 22 kHz list of the Real Time window (0 "ON", 1 "OFF"): "TONE22K 01" or "TONE22K 00".
// Any other index sends nothing.
void choose_tone(Modulo1 &link, int index);
// The Unit menu (0 dBuV, 1 dBmV, 2 dBm): "UNIT 0n".
void choose_unit(Modulo1 &link, int unit);

// What the digital mode brings the satellite set-up to (the Real Time window's
// configurazione_prmt, less the positioner boxes it repaints): "TONE22K 00", then the tone list
// shown on "OFF" (showToneOff: the list's own Click, which sends the same command again unless
// the window is filling its controls), then "SYMBRATEQPSK?". The symbol rate read back, blanks
// trimmed (nullopt without an answer).
std::optional<QString> reset_satellite_setup(Modulo1 &link, const std::function<void()> &showToneOff);

// The noise frequency the noise readings tune to: the noise box follows the band rule of the
// frequency box, except that an empty box or 0 means the top of the band (away from the carriers
// a plan usually sits on).
QString noise_entry(const QString &typed, const FrequencyBand &band);

} // namespace zt7
