#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Motorola S-records as the instrument keeps its satellite table: "S", the type digit, the byte
// count, a 16-bit address, the data and a checksum (255 minus the byte sum modulo 256), all in
// upper-case hex.
namespace srecord {

struct Record
{
    char type = 0; // '0' header, '1' data, '9' end
    std::uint16_t address = 0;
    std::vector<std::uint8_t> data;
    bool checksumOk = false;
};

inline constexpr const char *EndRecord = "S9030000FC";

// Builds one line (no line end).
std::string line(char type, std::uint16_t address, const std::vector<std::uint8_t> &data);

// Reads one line; nullopt when it is not a well-formed S-record of type 0, 1 or 9 (a wrong
// checksum still parses, with checksumOk false).
std::optional<Record> parse(const std::string &text);

// Header line naming a satellite slot: type 0, address 0000, data "ASL " + slot in three digits.
std::string slotHeader(int slot);

// The slot named by a header line ("ASL nnn" in its data), or nullopt when the line is no slot
// header. The checksum is not looked at here.
std::optional<int> headerSlot(const std::string &text);

} // namespace srecord
