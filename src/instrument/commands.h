#pragma once
// The texts of every command the program sends to the instrument, one function per form. A
// command is its pieces joined with nothing in between; an argument carries its own leading blank
// where it has one, and numbers are written with the argument patterns of format_pattern
// (" 00" gives a blank and at least two digits). Numbers are whole unless the form has a
// decimal, rounded half away from zero. The DiSEqC entry command is diseqc_command() beside the
// DiSEqC list. Pure: nothing here sends.

#include <QString>

namespace zt7::cmd {

// ---- connection check and firmware
QString atten_query(); // "ATTEN?": the attenuator step; any answer at all means an instrument is there
QString ver_query();   // "VER?": the firmware answer

// ---- measurement
QString measure();            // "MEASURE"
QString atten(double step);   // "ATTEN" + step as " 0": ATTEN 6, ATTEN 3
QString atten_00();           // "ATTEN 00", before a BER reading
QString levanl_query();       // "LEVANL?": analog carrier level
QString levcna_query();       // "LEVCNA?": analog C/N
QString levcnd_query();       // "LEVCND?": digital C/N
QString levdcp_query();       // "LEVDCP?": digital channel power
QString marker(bool digital); // "MARKER 1 1" for a digital channel, "MARKER 1 0" for an analog one
QString berqpsk();            // "BERQPSK": starts the BER measurement
QString berqpsk_query();      // "BERQPSK?": CHBER, PvBER, CFO and MER in one answer

// ---- tuning
QString freq_text(const QString &text); // "FREQ" + " " + a frequency already written: FREQ 0920.0, FREQ 1000
QString freq_query();                   // "FREQ?"
QString freq_first_if(double mhz);      // "FREQ" + mhz as " 0000.0": FREQ 0950.0
QString freq_with_oscillator(double mhz);       // "FREQ" + mhz as " 00000": FREQ 11778
QString locosc_off();                           // "LOCOSC 00": no oscillator (tuning panel)
QString locosc_select(int oscillator);          // "LOCOSC" + n as " 0": LOCOSC 0 (no oscillator), LOCOSC 4
QString locosc_set(int oscillator, double mhz); // "LOCOSC" + n as " 0" + mhz as " 00000": LOCOSC 1 09750
QString locosc01();                             // "LOCOSC01": selects oscillator 1 (oscillator box)
QString locosc01_set(double mhz);               // "LOCOSC01" + mhz as "00000": LOCOSC0110600
QString locosc_1a();                            // "LOCOSC 1 A": selects oscillator 1 (oscillator option)
QString locosc_1a_set(double mhz);              // "LOCOSC 1 A" + mhz as " 00000": LOCOSC 1 A 10600
QString lnb(bool on);                           // "LNB 01" supply on, "LNB 00" off
QString lnvolt(int volts);                      // "LNVOLT" + volts as " 00": LNVOLT 13, LNVOLT 18
QString tone22k(int state);                     // "TONE22K" + state as " 00": TONE22K 01 on, TONE22K 00 off
QString
symbrateqpsk_text(const QString &text); // "SYMBRATEQPSK" + " " + a rate already written: SYMBRATEQPSK 01500
QString symbrateqpsk(double rate);      // "SYMBRATEQPSK" + rate as " 00000": SYMBRATEQPSK 27500
QString symbrateqpsk_query();           // "SYMBRATEQPSK?"
QString chbw_text(const QString &text); // "CHBW" + " " + a bandwidth already written: CHBW 08
QString chbw(double mhz);               // "CHBW" + mhz as " 00": CHBW 36
QString unit(int index);                // "UNIT" + index as " 00": 0 dBuV, 1 dBmV, 2 dBm
QString unit_query();                   // "UNIT?"

// ---- DiSEqC positioner
// "DISEQCMOT" and the button index as " 00" (as " 00 " for the drive buttons 8 and 9), followed
// by the already corrected box text for buttons 6 and 7 (no blank in between: DISEQCMOT 0612),
// and for 8 and 9 by the active drive box's text and " 01" when its S box is active or " 00"
// when its T box is (DISEQCMOT 08 05 01). boxText is ignored for the buttons that take none.
QString diseqcmot(int button, const QString &boxText, bool sBoxActive);

// ---- program memory and the data-logger table
QString program(double slot);  // "PROGRAM" + slot as " 00": PROGRAM 07
QString store();               // "STORE": keeps the tuned set-up in the selected slot
QString delete_all_programs(); // "DELETE 00 99"
QString dataprogram_query();   // "DATAPROGRAM?": the logger table
QString dataprogram_clear();   // "DATAPROGRAM *": clears the logger table
// "DATAPROGRAM" + position as " 00" + program as " 00" + state as " 00": DATAPROGRAM 01 01 01
QString dataprogram(double position, double program, double state);
// Disables a logger entry named by the two-character fields of a logger table line, as they
// stand: "DATAPROGRAM" + " " + position + " " + program + " 00": DATAPROGRAM 03 12 00
QString dataprogram_disable(const QString &position, const QString &program);

// ---- logger download
QString device_0();    // "DEVICE 0"
QString dataout();     // "DATAOUT": the whole log
QString datalastout(); // "DATALASTOUT": the last entry
QString datain();      // "DATAIN": log one entry now
QString datadelall();  // "DATADELALL"
QString datadellast(); // "DATADELLAST"

// ---- satellite locator (slots 0..19)
QString aslname_query();    // "ASLNAME?": the 20 names
QString mastercopy_query(); // "MASTERCOPY 6?": the whole satellite table as S-records
QString asldel(int slot);   // "ASLDEL" + slot as " 0": ASLDEL 3
QString asllearn(int slot); // "ASLLEARN" + slot as " 00": ASLLEARN 03
// After a learn: "ASLNAME" + slot as " 00 " + the name as given: ASLNAME 03 NAME
QString aslname_learned(int slot, const QString &name);
// After a block is saved into a slot: "ASLNAME" + slot as " 0 " + the name: ASLNAME 12 NAME
QString aslname_saved(int slot, const QString &name);

// ---- configuration
QString logo(const QString &text); // "LOGO" + " " + the text
QString logo_query();              // "LOGO?"
QString time_query();              // "TIME?"
QString date_query();              // "DATE?"

} // namespace zt7::cmd
