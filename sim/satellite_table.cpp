/*
 * Keeps each satellite slot as a byte image and, beside it, a shape: the list of address ranges
 * into which masterCopy() cuts that image as S-records. learn() and rename() write separate parts
 * of the image and leave the shape alone, clear() resets both, and storeBlock() replaces both from
 * a received block, so that the block is sent back in the record lengths it came in. The
 * constructor fills the presets through learn() and rename().
 */
#include "satellite_table.h"

#include "srecord.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

struct Preset
{
    int slot;
    int recordBytes; // length of the data lines of its block
    const char *name;
    double frequencyMHz;
    int oscillatorMHz;
    int symbolRate;
    int volts;
    bool tone;
};

constexpr Preset presets[] = {
    {0, 16, "ASTRA 19E", 11778.0, 9750, 27500, 13, false},
    {1, 8, "HOTBIRD13E", 10971.0, 9750, 29700, 18, false},
    {2, 32, "ASTRA 28E", 12188.0, 10600, 27500, 18, true},
    {3, 16, "EUTELSAT5W", 11494.0, 9750, 27500, 13, false},
    {4, 16, "HISPASAT30", 12640.0, 10600, 22000, 13, true},
    {5, 16, "TURKSAT42E", 11778.0, 9750, 27500, 18, false},
    {6, 16, "THOR 1W", 10971.0, 9750, 29700, 13, false},
    {7, 16, "ASTRA 23E", 12188.0, 10600, 27500, 13, true},
    // The last two slots: the 19th name shorter than the 20th, and blocks of two other lengths.
    {18, 32, "AMOS 4W", 10722.0, 9750, 27500, 13, false},
    {19, 8, "EUTELSAT7A", 10721.0, 9750, 22000, 18, false},
};

void put16(std::uint8_t *at, unsigned value)
{
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
}

// Both helpers write the high byte first: 11778000 kHz is stored as 00 B3 B7 D0.
void put32(std::uint8_t *at, unsigned long value)
{
    put16(at, static_cast<unsigned>(value >> 16));
    put16(at + 2, static_cast<unsigned>(value & 0xFFFF));
}

} // namespace

SatelliteTable::SatelliteTable()
{
    slots_.fill(emptyImage());
    shapes_.fill(shapeOf(16));
    for (const Preset &p : presets) {
        Tuning t;
        t.frequencyMHz = p.frequencyMHz;
        t.oscillator = 1;
        t.oscillatorMHz[0] = p.oscillatorMHz;
        t.symbolRate = p.symbolRate;
        t.lnbSupply = true;
        t.lnbVolts = p.volts;
        t.tone22k = p.tone;
        learn(p.slot, t);
        rename(p.slot, p.name);
        // Set apart from learn() and rename(), which do not touch the shape; the presets thus come
        // out in records of 8, 16 or 32 bytes.
        shapes_[p.slot] = shapeOf(p.recordBytes);
    }
}

SatelliteTable::Shape SatelliteTable::shapeOf(int recordBytes)
{
    Shape shape;
    // The last range before the name is cut short to end at NameAddress, so the name gets a record
    // of its own. recordBytes must be positive, or the loop would not end.
    for (int address = 0; address < NameAddress; address += recordBytes)
        shape.push_back({address, std::min(recordBytes, NameAddress - address)});
    shape.push_back({NameAddress, NameLength});
    return shape;
}

SatelliteTable::Image SatelliteTable::emptyImage()
{
    Image image{};
    for (int i = 0; i < NameLength; ++i)
        image[NameAddress + i] = '*';
    return image;
}

std::string SatelliteTable::name(int slot) const
{
    if (!validSlot(slot))
        return {};
    const Image &image = slots_[slot];
    std::string text(image.begin() + NameAddress, image.end());
    // Strips the blanks setName() pads with, and zero bytes that a received block may hold.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

std::string SatelliteTable::nameList() const
{
    std::string out;
    for (int slot = 0; slot < SlotCount; ++slot) {
        char number[8];
        std::snprintf(number, sizeof number, "%02d\t", slot);
        if (slot > 0)
            out += '\r';
        out += number;
        out += name(slot);
    }
    return out;
}

std::string SatelliteTable::masterCopy() const
{
    std::string out;
    for (int slot = 0; slot < SlotCount; ++slot) {
        const Image &image = slots_[slot];
        // CR stands between lines and none follows the last one; InstrumentModel::answer() adds it
        // before OK.
        if (slot > 0)
            out += '\r';
        out += srecord::slotHeader(slot);
        for (const Extent &e : shapes_[slot]) {
            out += '\r';
            out += srecord::line('1', static_cast<std::uint16_t>(e.address),
                                 {image.begin() + e.address, image.begin() + e.address + e.length});
        }
        out += '\r';
        out += srecord::EndRecord;
    }
    return out;
}

void SatelliteTable::setName(Image &image, const std::string &name)
{
    // Padding to the full length wipes the rest of a longer earlier name.
    for (int i = 0; i < NameLength; ++i)
        image[NameAddress + i] = i < static_cast<int>(name.size()) ? name[i] : ' ';
}

bool SatelliteTable::rename(int slot, const std::string &name)
{
    std::string trimmed = name;
    // A name of blanks alone ends up empty here and is refused below, so the slot keeps its old
    // name.
    trimmed.erase(0, trimmed.find_first_not_of(' '));
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    if (!validSlot(slot) || trimmed.empty())
        return false;
    setName(slots_[slot], trimmed.substr(0, NameLength));
    return true;
}

bool SatelliteTable::clear(int slot)
{
    if (!validSlot(slot))
        return false;
    slots_[slot] = emptyImage();
    shapes_[slot] = shapeOf(16);
    return true;
}

bool SatelliteTable::learn(int slot, const Tuning &tuning)
{
    if (!validSlot(slot))
        return false;
    Image &image = slots_[slot];
    // Clears bytes that an earlier block may have left beyond the fields written below, and stops
    // short of the name.
    std::fill(image.begin(), image.begin() + NameAddress, 0);
    // 0000 frequency in kHz, 0004 oscillator in MHz, 0006 symbol rate in kS/s, 0008 LNB volts
    // (0 with the supply off), 0009 tone, 000A DiSEqC index, 000B channel bandwidth. The name
    // is kept: the program names the slot right after learning it.
    put32(&image[0], static_cast<unsigned long>(std::lround(tuning.frequencyMHz * 1000)));
    put16(&image[4], static_cast<unsigned>(tuning.localOscillatorMHz()));
    put16(&image[6], static_cast<unsigned>(tuning.symbolRate));
    image[8] = static_cast<std::uint8_t>(tuning.lnbSupply ? tuning.lnbVolts : 0);
    image[9] = tuning.tone22k ? 1 : 0;
    image[10] = static_cast<std::uint8_t>(tuning.diseqc);
    image[11] = static_cast<std::uint8_t>(tuning.channelBandwidth);
    return true;
}

bool SatelliteTable::storeBlock(const std::vector<std::string> &lines)
{
    // The shortest block is a header and the end record; with a valid header it is accepted and
    // resets the slot to the empty image.
    if (lines.size() < 2 || lines.back() != srecord::EndRecord)
        return false;
    const auto header = srecord::parse(lines.front());
    const auto slot = srecord::headerSlot(lines.front());
    if (!header || !header->checksumOk || !slot || !validSlot(*slot))
        return false;
    // The block is built up in local copies and written to the slot after the last record has
    // passed, so a bad record midway leaves the slot as it was.
    Image image = emptyImage();
    Shape shape;
    bool nameCovered = false;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const auto record = srecord::parse(lines[i]);
        // The bound is checked before the copy, since address and length come from the received
        // line.
        if (!record || !record->checksumOk || record->type != '1' ||
            record->address + record->data.size() > ImageSize)
            return false;
        std::copy(record->data.begin(), record->data.end(), image.begin() + record->address);
        const int length = static_cast<int>(record->data.size());
        shape.push_back({record->address, length});
        // A single record must span the whole name area to count; a name split over two records
        // also gets the extra range below.
        nameCovered =
            nameCovered || (record->address <= NameAddress && record->address + length >= ImageSize);
    }
    // A block that leaves the name area out still shows the name the slot is given later.
    if (!nameCovered)
        shape.push_back({NameAddress, NameLength});
    slots_[*slot] = image;
    shapes_[*slot] = shape;
    return true;
}
