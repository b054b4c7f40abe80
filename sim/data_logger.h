#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

// The instrument's data logger: the program table (42 positions, each naming a program slot and
// an active state) and the entries logged so far.
class DataLogger
{
public:
    static constexpr int TablePositions = 42;

    struct Entry
    {
        std::string date; // dd/mm/yy
        std::string time; // hh:mm:ss
        int program = 0;
        std::string frequency; // as tuned
        int oscillatorMHz = 0;
        std::string level; // as the level query shows it: "67.4", "<20.0"
        std::string unit;  // "dBuV", "dBmV", "dBm"
        std::string cn;    // C/N in dB, one decimal
    };

    bool setTableEntry(int position, int program, int state);
    void clearTable();
    // One line per defined position: "pp nn ss" (position, program, state), joined by CR.
    std::string tableListing() const;

    void log(Entry entry);
    bool deleteLast();
    void deleteAll();
    std::size_t entryCount() const { return entries_.size(); }

    // A header line and one line per entry, joined by CR. No line may contain "OK" followed by
    // CR or "ERROR": the program stops reading at the first and resends on the second.
    std::string listing() const;
    std::string lastListing() const;

private:
    struct TableEntry
    {
        int program = 0;
        int state = 0;
    };
    static std::string header();
    std::string entryLine(std::size_t index) const;

    std::array<std::optional<TableEntry>, TablePositions> table_;
    std::vector<Entry> entries_;
};
