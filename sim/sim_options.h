#pragma once

#include <string>

// How the simulated instrument behaves on the line, faults included.
struct SimOptions
{
    std::string logPath;   // every received line, one a line; empty for no log file
    bool silent = false;   // reads and logs, never answers, commands take no effect
    int errorEvery = 0;    // every n-th command gets echo + "ERROR" and has no effect
    bool noEcho = false;   // answers without echoing the command
    bool garbage = false;  // a few non-printable bytes before each echo
    int delayMs = 0;       // pause between the echo and the answer
    bool wire = false;     // paces output at the character time of 38400 baud 8N2
    int hangupAfter = 0;   // the n-th answer stops after its echo and the line vanishes
    bool noOk = false;     // echoes, then never sends the rest of the answer
    bool oldModel = false; // firmware without the satellite locator
    int loggerEntries = 0; // entries already in the data logger at start
};
