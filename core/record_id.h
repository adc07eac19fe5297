#pragma once
// Record identifiers: "CCCCCCCC-RRRRRRRR-SSSSSSSS", 26 characters.
//   C  creation stamp, milliseconds from 2000-01-01 00:00 local time
//   R  random number 0..2147483646
//   S  revision stamp, milliseconds as above, renewed on every change
// Each part is base 36 (digits 0-9, A-Z, upper case only), zero-padded to 8.
// The record key "RRRRRRRR-CCCCCCCC" is the same in every copy of a record;
// of two copies the one with the greater S (as text) is the newer.
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

using TRecordID = std::string;

inline constexpr std::size_t kRecordIdLength = 26;

// Base 36, left-padded with '0' to width; a longer result is not cut.
std::string IntToBase36(int width, std::uint64_t value);

// A stamp of the current time, strictly later than any stamp handed out
// before in this run: max(now, last + 1) ms, so no caller waits for the clock.
std::string NewRecordStamp();
TRecordID NewRecordID();

bool IsValidRecordID(std::string_view text);
// Parts 2 and 1 swapped ("RRRRRRRR-CCCCCCCC"); no check of the form.
std::string RecordKeyOfID(std::string_view id);
// The text after the second '-'.
std::string RecordStampOfID(std::string_view id);
// Makes id valid when it is not, then gives it a new revision stamp, always
// above the one it had.
void TouchRecordID(TRecordID& id);

// Stamps handed out from now on are above both stamps of `id` (a loaded
// record's); an invalid id is ignored.
void NoteRecordStamps(std::string_view id);

// Forgets the last stamp handed out (the state a fresh run starts with).
void ResetRecordStamps();

}  // namespace kv
