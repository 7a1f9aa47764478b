#include "data/position_table.h"

#include <algorithm>

std::array<int16_t, kPositionCount + 1> PosCode{};
std::array<std::string, kPositionCount + 1> PosName{};

void FillPositionArrays() {
  for (std::size_t i = 1; i < PosCode.size(); ++i) {
    PosCode[i] = kPositionTable[i - 1].code;
    PosName[i] = std::string(kPositionTable[i - 1].name);
  }
}

namespace {

// The codes' high bytes differ, so a code's entry is found by its high byte
// alone, and then checked whole: a lookup costs the same for every code.
constexpr int8_t kNoEntry = -1;

constexpr std::array<int8_t, 256> EntryByHighByte() {
  std::array<int8_t, 256> entry{};
  entry.fill(kNoEntry);
  for (size_t i = 0; i < kPositionTable.size(); ++i) {
    const auto high = static_cast<size_t>(static_cast<uint16_t>(kPositionTable[i].code) >> 8);
    if (entry[high] == kNoEntry) entry[high] = static_cast<int8_t>(i);
  }
  return entry;
}

constexpr std::array<int8_t, 256> kEntryByHighByte = EntryByHighByte();

constexpr bool HighBytesDiffer() {
  for (size_t i = 0; i < kPositionTable.size(); ++i)
    if (kEntryByHighByte[static_cast<uint16_t>(kPositionTable[i].code) >> 8] != static_cast<int8_t>(i)) return false;
  return true;
}
static_assert(HighBytesDiffer(), "every position code has a high byte of its own");

}  // namespace

std::string_view PositionNameOf(int16_t code) {
  const int8_t entry = kEntryByHighByte[static_cast<uint16_t>(code) >> 8];
  if (entry == kNoEntry || kPositionTable[static_cast<size_t>(entry)].code != code) return {};
  return kPositionTable[static_cast<size_t>(entry)].name;
}

void CodeToPosName(int16_t code, std::string& name) {
  if (const std::string_view found = PositionNameOf(code); !found.empty()) name = std::string(found);
}

void PosNameToCode(const std::string& name, int16_t& code) {
  const auto entry = std::find_if(kPositionTable.begin(), kPositionTable.end(),
                                  [&name](const PositionEntry& e) { return e.name == name; });
  if (entry != kPositionTable.end()) code = entry->code;
}
