// SPDX-License-Identifier: MIT
#include "support/pool_players.h"

namespace testing_support {

namespace {

// Makes a fixed set of players, the file bytes for them, a roster naming one of them, and a folder
// holding it all for an import. Player derives the ratings from base, so that each slot of a group
// differs: base 10 gives actual 10 to 17 and potential 50 to 57.
PlayerFields Player(uint8_t years, std::string last, std::string first, int16_t position, bool injured,
                    uint8_t base) {
  PlayerFields p;
  p.years = years;
  p.last = std::move(last);
  p.first = std::move(first);
  p.position = position;
  p.injury = {static_cast<uint8_t>(injured ? 2 : 0), 0};
  p.misc = {0x11, 0x22, 0x33, 0x44};
  for (uint8_t k = 0; k < 8; ++k) {
    p.actual[k] = static_cast<uint8_t>(base + k);
    p.potential[k] = static_cast<uint8_t>(base + 40 + k);
  }
  return p;
}

}  // namespace

std::vector<PlayerFields> PoolPlayers() {
  // The order matters: index + 1 is the record number used by kPoolRookies, kPoolFreeAgents and
  // kPoolRostered, so a player put in between shifts them.
  std::vector<PlayerFields> players{
      Player(0, "Smith, \"Ace\"", "Ren\x82", 0x020F, true, 10),
      Player(4, "Rostered", "Vet", 0, false, 20),
      Player(0, "M\x81ller;X", " Lee", 1, false, 30),
      Player(3, "=Sum(A1)", "'Quote", 0x0E0E, false, 40),
      Player(9, "ABCDEFGHIJKLM", "-Dash", 0x0D0D, true, 50),
      Player(0, "@At", "+Plus", 0x0B13, false, 60),
  };
  players[0].potential[7] = 120;  // above what a box takes: may stay as it is
  return players;
}

std::vector<uint8_t> PoolPlayerFileBytes() {
  std::vector<uint8_t> bytes = PlayerFileBytes(PoolPlayers());
  // "+Plus", its zero byte, then bytes Save would not have left there.
  const std::size_t first_name = 5 * kPlayerRecordLength + kFirstNameOffset;
  // The text takes bytes 0 to 4 and its zero byte is byte 5, so 6 is the first byte behind it.
  bytes[first_name + 6] = 'Z';
  bytes[first_name + 7] = 0x01;
  return bytes;
}

Roster PoolRoster() {
  Roster roster{};
  // A slot holds the record number plus 99, so record 2 is stored as 101.
  roster.fill(static_cast<int16_t>(99 + kPoolRostered));
  return roster;
}

PoolImportFolder::PoolImportFolder(std::string_view csv) {
  // One 294-byte team record at offset 0, then 106 zero bytes.
  WriteFileBytes(dir / "L.LGE", LeagueBytes(400, {{0, PoolRoster()}}));
  WriteFileBytes(dir / "L.PYR", PoolPlayerFileBytes());
  WriteFileBytes(dir / "in.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
  line.action = Action::Import;
  line.csv = (dir / "in.csv").string();
  line.league = (dir / "L.LGE").string();
}

}  // namespace testing_support
