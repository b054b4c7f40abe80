/*
 * Turns bytes into S-record text and back, and carries a slot number in the text of an S0 record.
 * line() and parse() share one layout: type, count, 16-bit address, data and checksum, in
 * upper-case hex pairs. slotHeader() builds on line() and headerSlot() on parse(), so a layout
 * change must be made on both sides.
 */
#include "srecord.h"

#include <cstdio>

namespace srecord {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void appendHex(std::string &out, std::uint8_t byte)
{
    static const char digits[] = "0123456789ABCDEF";
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

} // namespace

std::string line(char type, std::uint16_t address, const std::vector<std::uint8_t> &data)
{
    // The count also covers the two address bytes and the checksum, so data may hold at most 252
    // bytes: 252 + 3 fills the byte.
    const auto count = static_cast<std::uint8_t>(data.size() + 3);
    const std::uint8_t high = address >> 8;
    const std::uint8_t low = address & 0xFF;
    unsigned sum = count + high + low;
    std::string out = "S";
    out += type;
    appendHex(out, count);
    appendHex(out, high);
    appendHex(out, low);
    for (const std::uint8_t byte : data) {
        appendHex(out, byte);
        sum += byte;
    }
    // The count is part of the sum: an S9 record at address 0 without data sums to 3, giving 255 -
    // 3 = 252 and the line S9030000FC.
    appendHex(out, static_cast<std::uint8_t>(255 - sum % 256));
    return out;
}

std::optional<Record> parse(const std::string &text)
{
    if (text.size() < 10 || text.size() % 2 != 0 || text[0] != 'S')
        return std::nullopt;
    Record record;
    record.type = text[1];
    if (record.type != '0' && record.type != '1' && record.type != '9')
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 2; i < text.size(); i += 2) {
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    // count, two address bytes, checksum
    if (bytes[0] + 1u != bytes.size() || bytes.size() < 4)
        return std::nullopt;
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        sum += bytes[i];
    // A wrong checksum does not fail the parse; the caller learns of it from checksumOk.
    record.checksumOk = bytes.back() == 255 - sum % 256;
    record.address = static_cast<std::uint16_t>(bytes[1] << 8 | bytes[2]);
    record.data.assign(bytes.begin() + 3, bytes.end() - 1);
    return record;
}

std::string slotHeader(int slot)
{
    char text[16];
    std::snprintf(text, sizeof text, "ASL %03d", slot);
    const std::string name = text;
    return line('0', 0, std::vector<std::uint8_t>(name.begin(), name.end()));
}

std::optional<int> headerSlot(const std::string &text)
{
    if (text.rfind("S0", 0) != 0)
        return std::nullopt;
    const auto record = parse(text);
    if (!record || record->address != 0)
        return std::nullopt;
    const std::string data(record->data.begin(), record->data.end());
    // Three to six digits may follow the prefix, so the number cannot exceed 999999 or overflow an
    // int; whether the slot exists is not checked here.
    if (data.size() < 7 || data.size() > 10 || data.compare(0, 4, "ASL ") != 0)
        return std::nullopt;
    int slot = 0;
    for (std::size_t i = 4; i < data.size(); ++i) {
        if (data[i] < '0' || data[i] > '9')
            return std::nullopt;
        slot = slot * 10 + (data[i] - '0');
    }
    return slot;
}

} // namespace srecord
