#pragma once

#include "data_logger.h"
#include "satellite_table.h"
#include "tuning.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// The instrument behind the serial line, without any I/O: one received command line in, the
// bytes it sends back after the echo out.
//
//   accepted command        "OK\r" (a listing command: the listing, "\r", "OK\r")
//   query                   the answer text, "\r", "OK\r"
//   refused command         "ERROR\r"
//   unknown command word    "COMMAND ERROR\r"
//   query it cannot answer  "Invalid Parameter(s)\r", "OK\r"
//
// Multi-line answers are lines joined by CR, so their last line ends in the CR before "OK". A
// command word is followed by its arguments, each with its own leading blank (LOCOSC also takes
// digits right after the word: LOCOSC01, LOCOSC0110600).
class InstrumentModel
{
public:
    static constexpr int ProgramSlots = 100;

    explicit InstrumentModel(bool oldModel = false, int loggerEntries = 0);

    std::string answer(const std::string &line);

    // An S-record block sent without handshake (header line to end record). True when the block
    // was stored in the slot its header names.
    bool storeSatelliteBlock(const std::vector<std::string> &lines);

    void setOldModel(bool oldModel) { oldModel_ = oldModel; }

    const Tuning &tuning() const { return tuning_; }
    const std::optional<Tuning> &storedProgram(int slot) const { return programs_.at(slot); }
    int selectedProgram() const { return selectedProgram_; }
    const DataLogger &logger() const { return logger_; }
    const SatelliteTable &satellites() const { return satellites_; }
    const std::string &logo() const { return logo_; }

private:
    // nullopt: refused; otherwise the answer text ("" for a plain "OK").
    using Result = std::optional<std::string>;

    Result command(const std::string &word, const std::string &args);
    Result query(const std::string &word, const std::string &args) const;

    bool setOscillator(const std::string &args);
    bool setPositioner(const std::string &args);
    bool renameSatellite(const std::string &args);
    bool setLoggerTable(const std::string &args);
    void logEntry(const std::string &date, const std::string &time);
    std::string levelText(double dbuv) const;

    bool oldModel_ = false;
    Tuning tuning_;
    std::array<std::optional<Tuning>, ProgramSlots> programs_;
    int selectedProgram_ = 0;
    DataLogger logger_;
    SatelliteTable satellites_;
    std::string logo_ = "ZT7 SIGNAL METER";
};
