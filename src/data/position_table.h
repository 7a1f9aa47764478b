// SPDX-License-Identifier: MIT
#pragma once
// The 15 positions, always in this order, with the 16-bit code a player
// record stores for each, and the two lookups between code and name.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct PositionEntry {
  std::string_view name;
  int16_t code;
};

inline constexpr int kPositionCount = 15;

// Neither by code nor by name: "HB" before "FB", "DT" before "DE", "S"
// before "CB".
inline constexpr std::array<PositionEntry, kPositionCount> kPositionTable{{
    {"QB", 0x0000},
    {"HB", 0x020F},
    {"FB", 0x010F},
    {"TE", 0x0310},
    {"WR", 0x0410},
    {"C", 0x0511},
    {"G", 0x0611},
    {"T", 0x0711},
    {"DT", 0x0912},
    {"DE", 0x0812},
    {"LB", 0x0A0A},
    {"S", 0x0C13},
    {"CB", 0x0B13},
    {"K", 0x0D0D},
    {"P", 0x0E0E},
}};

// The table at run time, entries 1 to 15 (element 0 is not used).
extern std::array<int16_t, kPositionCount + 1> PosCode;
extern std::array<std::string, kPositionCount + 1> PosName;

// Fills PosCode and PosName from the table.
void FillPositionArrays();

namespace position_table_detail {

// The codes' high bytes differ, so a code's entry is found by its high byte
// alone, and then checked whole: a lookup costs the same for every code.
inline constexpr int8_t kNoEntry = -1;

constexpr std::array<int8_t, 256> EntryByHighByte() {
  std::array<int8_t, 256> entry{};
  entry.fill(kNoEntry);
  for (size_t i = 0; i < kPositionTable.size(); ++i) {
    const auto high = static_cast<size_t>(static_cast<uint16_t>(kPositionTable[i].code) >> 8);
    if (entry[high] == kNoEntry) entry[high] = static_cast<int8_t>(i);
  }
  return entry;
}

inline constexpr std::array<int8_t, 256> kEntryByHighByte = EntryByHighByte();

constexpr bool HighBytesDiffer() {
  for (size_t i = 0; i < kPositionTable.size(); ++i)
    if (kEntryByHighByte[static_cast<uint16_t>(kPositionTable[i].code) >> 8] != static_cast<int8_t>(i)) return false;
  return true;
}
static_assert(HighBytesDiffer(), "every position code has a high byte of its own");

}  // namespace position_table_detail

// The name of the first entry with this code; empty when no entry has it.
inline std::string_view PositionNameOf(int16_t code) {
  using namespace position_table_detail;
  const int8_t entry = kEntryByHighByte[static_cast<uint16_t>(code) >> 8];
  if (entry == kNoEntry || kPositionTable[static_cast<size_t>(entry)].code != code) return {};
  return kPositionTable[static_cast<size_t>(entry)].name;
}

// Sets name to the name of the first entry with this code; leaves name as it
// was when no entry has it.
void CodeToPosName(int16_t code, std::string& name);

// Sets code to the code of the first entry whose name equals name exactly
// (case and blanks count); leaves code as it was when none does.
void PosNameToCode(const std::string& name, int16_t& code);
