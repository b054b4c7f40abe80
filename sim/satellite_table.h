#pragma once

#include "tuning.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The 20 slots of the automatic satellite locator. Each slot is a 58-byte image: 48 bytes of
// tuning data at 0000-002F and the 10-character name at 0030. The instrument hands a slot out as
// an S-record block in the shape the slot was last written in: a cleared slot in the usual
// shape (three 16-byte lines, the name line, the end record: 170 characters after the header
// line), a block received from the PC in the records it came in. The starting table holds
// slots in other shapes too (8-byte and 32-byte lines), so blocks differ in length as they do
// between firmware releases.
class SatelliteTable
{
public:
    static constexpr int SlotCount = 20;
    static constexpr int NameLength = 10;
    static constexpr int NameAddress = 0x30;
    static constexpr int ImageSize = NameAddress + NameLength;
    static constexpr const char *EmptyName = "**********";

    SatelliteTable(); // a few satellites preloaded, the other slots empty

    // "nn<TAB>NAME" for each slot, lines joined by CR.
    std::string nameList() const;
    // Every slot as header line, CR, data block; blocks joined by CR.
    std::string masterCopy() const;
    std::string name(int slot) const;

    bool rename(int slot, const std::string &name);
    bool clear(int slot);
    bool learn(int slot, const Tuning &tuning);
    // A block as received: header line, data records, end record. The records are written into
    // an empty slot image, which is handed out again in the same records (plus the name line,
    // when the block left the name area out). Rejected (slot
    // unchanged) when a line is malformed or fails its checksum, the slot does not exist or a
    // record lies outside the slot image.
    bool storeBlock(const std::vector<std::string> &lines);

private:
    using Image = std::array<std::uint8_t, ImageSize>;
    // Where each data record of a slot's block lies in its image.
    struct Extent
    {
        int address;
        int length;
    };
    using Shape = std::vector<Extent>;
    // The data area in lines of recordBytes, then the name line.
    static Shape shapeOf(int recordBytes);
    static Image emptyImage();
    static bool validSlot(int slot) { return slot >= 0 && slot < SlotCount; }
    void setName(Image &image, const std::string &name);

    std::array<Image, SlotCount> slots_;
    std::array<Shape, SlotCount> shapes_;
};
