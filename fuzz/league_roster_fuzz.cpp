// SPDX-License-Identifier: MIT
// The league loader: any bytes as a league file, scanned for team tags and
// every team's roster read as the roster pass reads it. The input's first
// byte puts that many units of 16 KiB of zero bytes (less three) before the
// rest, so that tags and records meet the read-ahead blocks at their
// boundaries in leagues far beyond 64 KiB. Checks that the tags
// found are exactly those in the bytes, that each team record read holds the
// file's bytes (zeros past its end), that every slot names the record its id
// says, and that the league scan's one read finds the same teams and keeps
// each roster as reading its record gives it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "data/league_file.h"
#include "data/league_scan.h"
#include "fuzz_folder.h"
#include "require.h"
#include "toolkit/files/file_services.h"
#include "toolkit/runtime_error.h"

namespace {

using fuzz::Require;

void CheckTagsFound(std::span<const uint8_t> league, const std::vector<int32_t>& starts) {
  size_t found = 0;
  for (size_t i = 0; i + kTeamTag.size() <= league.size(); ++i) {
    if (!std::equal(kTeamTag.begin(), kTeamTag.end(), league.begin() + static_cast<std::ptrdiff_t>(i))) continue;
    Require(found < starts.size(), "every tag in the bytes is found");
    Require(starts[found] == static_cast<int32_t>(i) + 1 - kTeamTagOffset, "a team starts 5 bytes before its tag");
    ++found;
  }
  Require(found == starts.size(), "nothing but a tag is found");
}

void CheckTeam(tk::FileServices& files, std::span<const uint8_t> league, int32_t position, const TeamRoster& kept) {
  ReadTeam(files, position);
  Require(std::equal(kept.bytes.begin(), kept.bytes.end(), Team.bytes.begin() + kRosterOffset),
          "the scan keeps the roster the team record holds");
  const auto first = static_cast<size_t>(position - 1);
  for (size_t b = 0; b < Team.bytes.size(); ++b) {
    const uint8_t expected = first + b < league.size() ? league[first + b] : 0;
    Require(Team.bytes[b] == expected, "a team record holds the file's bytes, zeros past its end");
  }
  Require(files.eof(kLeagueFile) == (first + Team.bytes.size() > league.size()),
          "the end flag tells whether the record ran past the end");
  for (int slot = 1; slot <= kRosterSlots; ++slot) {
    const size_t at = first + static_cast<size_t>(kRosterOffset + (slot - 1) * kRosterSlotWidth);
    const uint8_t low = at < league.size() ? league[at] : 0;
    const uint8_t high = at + 1 < league.size() ? league[at + 1] : 0;
    const int16_t id = Team.PlayerId(slot);
    Require(static_cast<uint16_t>(id) == (low | (high << 8)), "a slot's id is its two bytes, low byte first");
    const int32_t record = SlotRecordNumber(id);
    Require(record == std::max<int32_t>(int32_t{id} - 99, std::numeric_limits<int16_t>::min()),
            "id 100 names record 1");
  }
}

}  // namespace

constexpr size_t kPadUnit = 16 * 1024;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t pad_units = size > 0 ? data[0] : 0;
  std::vector<uint8_t> bytes(pad_units == 0 ? 0 : pad_units * kPadUnit - 3, 0);
  if (size > 1) bytes.insert(bytes.end(), data + 1, data + size);
  const std::span<const uint8_t> league(bytes);
  const auto file = fuzz::FuzzFolder() / "ROSTER.LGE";
  fuzz::WriteBytes(file, bytes);

  const std::vector<int32_t> starts = FindTeamRecordStarts(league);
  CheckTagsFound(league, starts);
  Require(std::is_sorted(starts.begin(), starts.end()), "teams are found in ascending order");

  tk::FileServices files;
  Require(files.open(kLeagueFile, file.string(), tk::FileAccess::Binary, 0, true).ok(), "the league opens");
  LeagueTeams scanned;
  try {
    scanned = ScanLeagueTeams(files);
  } catch (const tk::RuntimeError& error) {
    Require(starts.size() > 32767 && std::string_view(error.what()) == "Overflow", "only too many teams stop the scan");
    return 0;
  }
  Require(scanned.positions == starts, "the scan finds every team, in order");
  Require(scanned.rosters.size() == starts.size(), "one roster per team");
  for (size_t k = 0; k < starts.size(); ++k) {
    const int32_t position = starts[k];
    if (position >= 1) {
      CheckTeam(files, league, position, scanned.rosters[k]);
      continue;
    }
    // A tag in the first 5 bytes: the roster pass stops there.
    bool refused = false;
    try {
      ReadTeam(files, position);
    } catch (const tk::RuntimeError& error) {
      refused = std::string_view(error.what()) == tk::kBadRecordNumber;
    }
    Require(refused, "a team before the file's first byte is a bad record number");
  }
  return 0;
}
