#pragma once
// The measurement pass over the instrument, without a window: the settings it runs with (what a
// window or a command line gathers from its operator), the observer it reports to as the pass
// goes, and the pass itself, which sends exactly what the Real Time window's pass always sent.
//
// The pass, digital path: MEASURE, the carrier frequency and the channel bandwidth sent again;
// the channel power (attenuator chosen in dBuV first), the digital C/N, the noise channel power
// on the noise frequency (and back to the carrier); then, for CHBER or MER, the BER set-up
// (carrier, ATTEN 00, symbol rate, BERQPSK and five seconds of counting) before the one
// "BERQPSK?" that carries CHBER, PvBER, CFO and MER, and a closing MEASURE. Analog path:
// MEASURE, the carrier frequency; the level, the analog C/N, the noise level on the noise
// frequency (the instrument stays there until the next pass tunes the carrier).
//
// Each reading is reported as soon as its value is read, with what its alarm made of it. A
// reading that cannot be taken (a reply without its key) ends the pass: what was reported stays,
// and the link counts as lost.

#include "core/pass_notifier.h"
#include "engine/alarms.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>

namespace zt7 {

class Modulo1;

// What a pass runs with.
struct PassSettings
{
    bool digital = false;                               // the digital path (else the analog one)
    std::array<bool, quantity_count> ticked{};          // the ticked boxes of both paths, by Quantity
    AlarmSet alarms{};                                  // by Quantity; only has_alarm() ones are read
    QString frequency = QStringLiteral("1000.0");       // the carrier, as typed
    QString noise_frequency = QStringLiteral("2150.0"); // as typed; empty or 0: the top of the band
    QString bandwidth = QStringLiteral("00");           // the channel bandwidth for the channel power
    QString symbol_rate = QStringLiteral("27500");
    bool first_if = true;                         // no local oscillator (1IF)
    QString oscillator = QStringLiteral("10600"); // the LO as typed, used when first_if is false
    int level_unit = 0; // the unit the instrument reads levels in: 0 dBuV, 1 dBmV, 2 dBm
    int unit_entry = 0; // the unit the level limits are typed in (-1: none chosen)

    bool is_ticked(Quantity r) const { return ticked[size_t(index_of(r))]; }
    AlarmLimits &alarm(Quantity r) { return alarms[size_t(index_of(r))]; }
    const AlarmLimits &alarm(Quantity r) const { return alarms[size_t(index_of(r))]; }
};

// Any box ticked, of either path (a pass runs only then), and any alarm enabled (a stored row
// then carries PASS or FAIL).
bool any_ticked(const PassSettings &settings);
bool any_alarm_enabled(const PassSettings &settings);

// What a pass reports while it runs, in the order it happens. Every method does nothing unless
// overridden.
class PassObserver
{
public:
    virtual ~PassObserver() = default;
    // The pass begins: no alarm is raised and every alarm lamp goes grey, even when the pass then
    // does not run (link down, nothing ticked).
    virtual void lamps_reset() {}
    // The analog level limits were brought into the range of the unit in use; only a limit that
    // changed differs from what was set.
    virtual void level_limits_clamped(const QString & /*min*/, const QString & /*max*/) {}
    // Every reading's text is cleared (eight blanks for the levels and C/N, six for the others),
    // before the first exchange.
    virtual void readings_cleared(const std::array<QString, quantity_count> & /*texts*/) {}
    // The tuning entries as their Enter handlers rewrite them, each before its command goes out.
    virtual void frequency_entered(const QString & /*text*/) {}
    virtual void bandwidth_entered(const QString & /*text*/) {}
    virtual void symbol_rate_entered(const QString & /*text*/) {}
    // The level unit is back to `unit` after the attenuator was chosen in dBuV (its command is
    // sent after this).
    virtual void unit_restored(int /*unit*/) {}
    // A reading's value has come in: the text its label shows and what its alarm made of it.
    virtual void reading_taken(Quantity /*quantity*/, const QString & /*shown*/, AlarmState /*alarm*/) {}
    // A reading could not be taken: the pass ended and the link counts as lost (port_connected
    // cleared, the status strip told).
    virtual void link_lost() {}
};

struct PassResult
{
    bool ran = false;          // the link was up and a box ticked: the pass went to the instrument
    bool alarm_raised = false; // an enabled alarm tripped
    bool link_lost = false;    // a reading could not be taken: the pass ended there
    std::array<QString, quantity_count> shown{};     // each reading's text at the end of the pass
    std::array<AlarmState, quantity_count> alarms{}; // what each alarm made of its reading
};

// A pass as it is stored: the measurement page's row, its STATUS, and the record told to those
// who follow the passes.
struct StoredPass
{
    QStringList cells; // the page's eleven cells, as measurement_row() makes them
    QString status;    // "PASS" or "FAIL" when an alarm is enabled, else empty
    PassRecord record; // the ticked readings of the pass's path (noise and RU left out)
};

// The stored form of a pass: `settings` as they stand after it, `shown` the readings' texts as
// their labels show them, `alarmRaised` whether an enabled alarm tripped, `time` the moment of
// storing. signalMode: the page's columns (2 analog, 3 digital, as measurement_row() reads it).
StoredPass stored_pass(const PassSettings &settings, int signalMode,
                       const std::array<QString, quantity_count> &shown, bool alarmRaised,
                       const QDateTime &time);

class MeasureEngine
{
public:
    explicit MeasureEngine(Modulo1 &link) : link_(link) {}

    // One pass with `settings`, reported to `observer`. The settings take what the pass rewrites:
    // the clamped level limits, the tuning entries, the level unit.
    PassResult run_pass(PassSettings &settings, PassObserver &observer);

private:
    struct Pass;
    Modulo1 &link_;
};

} // namespace zt7
