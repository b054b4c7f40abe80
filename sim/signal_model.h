#pragma once

#include "tuning.h"

#include <optional>

// A small sky: a handful of transponders at fixed frequencies, seen through the LNB and the
// first-IF tuner (920-2150 MHz).
class SignalModel
{
public:
    // What the receiver measures at the tuned frequency.
    struct Reading
    {
        bool path = false;             // LNB supplied and the IF inside the tuner's range
        double levelDbuv = 0.0;        // carrier level (noise floor between carriers)
        double channelPowerDbuv = 0.0; // power inside the set channel bandwidth
        double cnDb = 0.0;
        bool locked = false;        // QPSK demodulator locked
        double channelBer = 1.0e-1; // what an unlocked demodulator reports
        double postViterbiBer = 1.0e-1;
        double carrierOffsetMHz = 0.0;
        double merDb = 0.0;
    };

    static constexpr double IfLowMHz = 920.0;
    static constexpr double IfHighMHz = 2150.0;

    // The IF that reaches the tuner: F - LO above 7000 MHz, LO - F below, F with no oscillator.
    static double intermediateFrequency(const Tuning &tuning);

    static Reading read(const Tuning &tuning);
};
