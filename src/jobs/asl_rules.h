#pragma once
// What the satellite locator computes without a control: the S-record header line that names a
// slot, the number conversions it is built with, the block that clears a slot, and the rules
// that keep the PC's copy of the instrument's table (asl_master) honest. Pure text functions.

#include "instrument/replies.h"

#include <QString>

#include <optional>

namespace zt7 {

// The name the instrument lists for an empty slot.
inline constexpr char asl_empty_name[] = "**********";
// The instrument keeps at most this many characters of a satellite name.
inline constexpr int asl_name_length = satellite_name_length;
// The slots of the instrument's satellite table, 0..19.
inline constexpr int asl_slot_count = 20;

// Header line of a slot: type 0, address 0000, data "ASL " + slot in at least three digits,
// count and checksum in upper-case hex. Slot 1 gives S00A000041534C2030303164.
QString make_asl_record(int slot);

// text read as a number in base (digits 0-9, A-F, lower case taken as upper case; any other
// character adds nothing but still shifts the weight), as decimal digits.
QString hex_to_dec(const QString &text, int base);

// value >= 0 written in base with the digits 0123456789ABCDEF; 0 gives an empty text.
QString dec_to_hex(qint64 value, int base);

// The five lines that follow the header of a cleared slot (three lines of zeros, the name area
// of ten "*", the end record), separated by CR.
QString asl_empty_block();

// Whether one S-record line's checksum byte is 255 minus its byte sum modulo 256 and its count
// matches its length.
bool srecord_line_ok(const QString &line);

// asl_master with the slot block `quale` (header line, CR, data lines, end record) written
// over the same slot's block. nullopt when the slot's header or its end record is not in
// asl_master, or when the stored block is not exactly as long as the new one: overwriting then
// would cut into the next slot, and the table must be read again from the instrument. Also
// nullopt when quale is itself no whole block (its end record missing, another header in it).
std::optional<QString> patch_asl_master(const QString &master, const QString &quale);

// The name a learn sends: what was typed, cut to its first ten characters (blanks kept).
QString learned_name(const QString &typed);

// Whether the instrument may be given this name: not empty once trimmed, not the empty-slot
// mark, and free of "ERROR" (the instrument would list it, and every later answer holding it
// would read as a refused command).
enum class AslName { Empty, Invalid, Ok };
AslName check_asl_name(const QString &name);

} // namespace zt7
