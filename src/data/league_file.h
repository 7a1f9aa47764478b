// SPDX-License-Identifier: MIT
#pragma once
// The league file as this program reads it: a plain run of bytes in which
// team records are found by their tag, each with 45 roster slots naming
// player records. The file is only ever read.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "toolkit/files/file_services.h"
#include "toolkit/runtime_error.h"

// The league file's number in the file services.
inline constexpr int16_t kLeagueFile = 1;

// Team record layout: offset and width of every part, in bytes.
inline constexpr int kTeamTagOffset = 5;              // bytes 0 to 4 come before the tag, not read
inline constexpr std::string_view kTeamTag = "T00:";  // the 4 bytes that mark a team record
inline constexpr int kTeamDataWidth = 146;            // bytes 9 to 154, not read
inline constexpr int kRosterOffset = kTeamTagOffset + static_cast<int>(kTeamTag.size()) + kTeamDataWidth;  // 155
inline constexpr int kRosterSlots = 45;               // slot 1 first
inline constexpr int kRosterSlotWidth = 2;            // a signed little-endian player id
inline constexpr int kTrailingDataWidth = 49;         // bytes 245 to 293, not read
inline constexpr int kTeamRecordLength = kRosterOffset + kRosterSlots * kRosterSlotWidth + kTrailingDataWidth;
static_assert(kRosterOffset == 155 && kTeamRecordLength == 294);

inline constexpr int kRosterWidth = kRosterSlots * kRosterSlotWidth;

// The player id in roster slot 1 to 45 of a roster's bytes; any other slot
// is "Subscript out of range". Inline: the roster pass takes it for every
// slot of every team.
inline int16_t RosterSlotId(std::span<const uint8_t, kRosterWidth> roster, int slot) {
  if (slot < 1 || slot > kRosterSlots) throw tk::RuntimeError(tk::kSubscriptOutOfRange);
  const auto at = static_cast<std::size_t>((slot - 1) * kRosterSlotWidth);
  return static_cast<int16_t>(static_cast<uint16_t>(roster[at] | roster[at + 1] << 8));
}

struct TeamRec {
  std::array<uint8_t, kTeamRecordLength> bytes{};
  int16_t PlayerId(int slot) const {
    return RosterSlotId(std::span<const uint8_t, kTeamRecordLength>(bytes).subspan<kRosterOffset, kRosterWidth>(), slot);
  }
};

// A team record's roster alone, as the league scan keeps it: its bytes
// past the end of the file are 0, as a team record read there has them.
struct TeamRoster {
  std::array<uint8_t, kRosterWidth> bytes{};
  int16_t PlayerId(int slot) const { return RosterSlotId(bytes, slot); }
};

// The one team record buffer: every read replaces it whole.
extern TeamRec Team;

// For every tag in the league's bytes, in ascending order (each byte position
// is compared), the 1-based position of the record it marks: the position of
// the tag's "T" minus 5. A tag in the first 5 bytes gives a position below 1.
std::vector<int32_t> FindTeamRecordStarts(std::span<const uint8_t> league);

// Reads the 294 bytes of the team record at 1-based byte position into Team;
// bytes past the end of the file read as 0. A position below 1 is "Bad
// record number".
void ReadTeam(tk::FileServices& files, int32_t position);

// The player record a roster slot's id names: id - 99 (id 100 is record 1).
// The 16-bit result saturates at -32768 for the few ids that would overflow,
// which name no record either way. Inline: the roster pass takes it for
// every slot of every team.
inline int16_t SlotRecordNumber(int16_t playerId) {
  const int32_t record = int32_t{playerId} - 99;
  return static_cast<int16_t>(record < INT16_MIN ? INT16_MIN : record);
}
