// SPDX-License-Identifier: MIT
#pragma once
// Players for the tests of the list and the import: names with code page
// 437 letters, quotes, commas, semicolons and the characters a spreadsheet
// takes for a formula, a code that names no position, a rating above 100,
// injuries, and a name field with bytes after its zero byte. Record 2 is
// the one a roster names; the rest are rookies (years 0) or free agents.
#include <cstdint>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "support/league_fixture.h"
#include "support/temp_dir.h"

namespace testing_support {

std::vector<PlayerFields> PoolPlayers();
// The rookies and the free agents among them.
inline const std::vector<int16_t> kPoolRookies{1, 3, 6};
inline const std::vector<int16_t> kPoolFreeAgents{4, 5};
inline constexpr int16_t kPoolRostered = 2;
// The player file's bytes, record 6's first name followed by stray bytes.
std::vector<uint8_t> PoolPlayerFileBytes();
// A roster whose every slot names record 2.
Roster PoolRoster();

// A league of these players (L.LGE, L.PYR) in a folder of its own with a
// CSV beside it (in.csv), and the command line that imports it.
struct PoolImportFolder {
  explicit PoolImportFolder(std::string_view csv);
  TempDir dir;
  CommandLine line;
};

}  // namespace testing_support
