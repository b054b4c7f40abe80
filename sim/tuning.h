#pragma once

#include <array>
#include <string>

// The receiver set-up of the instrument: what the tuning commands change and what STORE keeps in
// a program slot.
struct Tuning
{
    std::string frequencyText = "1000.0"; // FREQ? answers the text exactly as it was sent
    double frequencyMHz = 1000.0;
    int oscillator = 0; // selected local oscillator 1..4, 0 for none (first IF)
    std::array<int, 4> oscillatorMHz{9750, 10600, 5150, 3070};
    char oscillatorBand = 0; // the letter of the "LOCOSC n A" form, 0 when the plain form was used
    bool lnbSupply = false;
    int lnbVolts = 13;
    bool tone22k = false;
    int symbolRate = 27500;     // kS/s
    int channelBandwidth = 36;  // MHz
    bool digitalMarker = false; // MARKER 1 1 (digital) or MARKER 1 0 (analog)
    int attenuator = 6;
    int unit = 0;           // 0 dBuV, 1 dBmV, 2 dBm
    int diseqc = 73;        // index in the instrument's DiSEqC table, 73 = none
    std::string positioner; // arguments of the last DISEQCMOT command

    // The oscillator in use in MHz, 0 when the instrument tunes the first IF.
    int localOscillatorMHz() const { return oscillator > 0 ? oscillatorMHz[oscillator - 1] : 0; }

    bool operator==(const Tuning &) const = default;
};
