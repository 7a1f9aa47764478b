// SPDX-License-Identifier: MIT
#include "data/league_file.h"

#include <algorithm>
#include <cstring>

#include "toolkit/runtime_error.h"

TeamRec Team;

std::vector<int32_t> FindTeamRecordStarts(std::span<const uint8_t> league) {
  std::vector<int32_t> starts;
  const auto tag_first = static_cast<uint8_t>(kTeamTag.front());
  const auto tag_matches = [&](std::size_t i) {
    return std::equal(kTeamTag.begin(), kTeamTag.end(), league.begin() + static_cast<std::ptrdiff_t>(i),
                      [](char t, uint8_t b) { return static_cast<uint8_t>(t) == b; });
  };
  if (league.size() < kTeamTag.size()) return starts;
  const std::size_t last = league.size() - kTeamTag.size();
  // Each tag's first byte is looked for with memchr, which takes many bytes
  // a step; every one found is then compared whole.
  const uint8_t* const base = league.data();
  for (std::size_t i = 0; i <= last; ++i) {
    const void* found = std::memchr(base + i, tag_first, last + 1 - i);
    if (found == nullptr) break;
    i = static_cast<std::size_t>(static_cast<const uint8_t*>(found) - base);
    // i is the tag's 0-based offset: its "T" is at 1-based position i + 1.
    if (tag_matches(i)) starts.push_back(static_cast<int32_t>(static_cast<int64_t>(i) + 1 - kTeamTagOffset));
  }
  return starts;
}

void ReadTeam(tk::FileServices& files, int32_t position) { files.get_bytes(kLeagueFile, position, Team.bytes); }
