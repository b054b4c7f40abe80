#include "signal_model.h"

#include <algorithm>
#include <cmath>

namespace {

struct Transponder
{
    double centreMHz;
    double peakDbuv;
    double cnDb;
    int symbolRate; // kS/s; 0 for an analog carrier
    double bandwidthMHz;
};

// Carrier centres are a few hundred kHz off the nominal frequency, as on a real satellite, so
// the demodulator reports a carrier frequency offset.
constexpr Transponder transponders[] = {
    {10971.0, 72.5, 14.0, 29700, 40.1}, {11494.0, 75.0, 18.2, 0, 27.0},    {11778.3, 67.4, 12.3, 27500, 37.1},
    {12188.0, 58.0, 9.1, 27500, 37.1},  {12640.0, 38.0, 3.2, 22000, 29.7}, {3958.0, 54.0, 8.0, 27500, 37.1},
    {1450.0, 62.0, 11.0, 27500, 37.1},  {1950.0, 134.0, 25.0, 0, 27.0}, // overloads the input: the level
                                                                        // reads above range
};

constexpr double NoiseFloorDbuv = 32.0;
constexpr double LockCnDb = 4.0;

} // namespace

double SignalModel::intermediateFrequency(const Tuning &tuning)
{
    const int lo = tuning.localOscillatorMHz();
    if (lo <= 0)
        return tuning.frequencyMHz;
    return lo >= 7000 ? tuning.frequencyMHz - lo : lo - tuning.frequencyMHz;
}

SignalModel::Reading SignalModel::read(const Tuning &tuning)
{
    Reading reading;
    const double ifMHz = intermediateFrequency(tuning);
    if (!tuning.lnbSupply || ifMHz < IfLowMHz || ifMHz > IfHighMHz)
        return reading;
    reading.path = true;
    reading.levelDbuv = NoiseFloorDbuv;
    reading.channelPowerDbuv = NoiseFloorDbuv;

    const Transponder *best = nullptr;
    for (const Transponder &t : transponders) {
        const double offset = std::abs(tuning.frequencyMHz - t.centreMHz);
        if (offset <= t.bandwidthMHz / 2 &&
            (!best || offset < std::abs(tuning.frequencyMHz - best->centreMHz)))
            best = &t;
    }
    if (!best)
        return reading;

    // The level falls by 3 dB from the centre to the band edge of the carrier.
    const double offset = tuning.frequencyMHz - best->centreMHz;
    const double edge = 2 * offset / best->bandwidthMHz;
    const double drop = 3.0 * edge * edge;
    reading.levelDbuv = best->peakDbuv - drop;
    reading.cnDb = std::max(0.0, best->cnDb - drop);
    const double share = std::clamp(tuning.channelBandwidth / best->bandwidthMHz, 0.05, 1.0);
    reading.channelPowerDbuv = std::max(NoiseFloorDbuv, reading.levelDbuv + 10 * std::log10(share));

    // The demodulator locks on a QPSK carrier when the symbol rate is set within 2 %, the tuner
    // sits within a tenth of the symbol rate and the C/N is high enough.
    const bool digital = best->symbolRate > 0;
    const bool rateOk = std::abs(tuning.symbolRate - best->symbolRate) <= best->symbolRate / 50;
    const bool nearCentre = std::abs(offset) <= best->symbolRate / 10000.0;
    if (digital && rateOk && nearCentre && reading.cnDb >= LockCnDb) {
        reading.locked = true;
        const double margin = reading.cnDb - 3.0;
        reading.channelBer = std::clamp(std::pow(10.0, -margin / 2), 1.0e-9, 1.0e-1);
        reading.postViterbiBer = std::clamp(std::pow(10.0, -margin * 0.85), 1.0e-9, 1.0e-1);
        reading.carrierOffsetMHz = offset;
        reading.merDb = reading.cnDb + 0.5;
    }
    return reading;
}
