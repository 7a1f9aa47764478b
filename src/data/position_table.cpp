// SPDX-License-Identifier: MIT
#include "data/position_table.h"

#include <algorithm>

// Copies the constant position table into arrays numbered from 1, and translates between codes and
// names. The arrays hold zeros and empty names until FillPositionArrays runs. Both lookups read
// the constant table instead, so they do not depend on that call.
std::array<int16_t, kPositionCount + 1> PosCode{};
std::array<std::string, kPositionCount + 1> PosName{};

void FillPositionArrays() {
  for (std::size_t i = 1; i < PosCode.size(); ++i) {
    PosCode[i] = kPositionTable[i - 1].code;
    PosName[i] = std::string(kPositionTable[i - 1].name);
  }
}

void CodeToPosName(int16_t code, std::string& name) {
  if (const std::string_view found = PositionNameOf(code); !found.empty()) name = std::string(found);
}

void PosNameToCode(const std::string& name, int16_t& code) {
  const auto entry = std::find_if(kPositionTable.begin(), kPositionTable.end(),
                                  [&name](const PositionEntry& e) { return e.name == name; });
  if (entry != kPositionTable.end()) code = entry->code;
}
