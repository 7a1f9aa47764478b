// SPDX-License-Identifier: MIT
// The import on any CSV and any player records (a league of six such
// records and a seventh, a veteran, on its one team's roster, so that every
// record of the six is a rookie or a free agent whatever it holds). Checks that a refused import changes no byte; that an import done
// once leaves nothing for the same CSV to change; and that the list of
// either pool, whatever bytes its records hold, imports back changing
// nothing: every value the list writes is one the import takes as the
// record's own.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "batch/pool_import.h"
#include "command_line.h"
#include "data/league_file.h"
#include "data/player_file.h"
#include "fuzz_folder.h"
#include "program.h"
#include "require.h"

namespace {

using fuzz::Require;

constexpr std::size_t kRecords = 6;
constexpr std::size_t kRostered = kRecords + 1;

// 700 bytes of filler with one team record at the start, every slot naming
// the rostered veteran.
std::vector<uint8_t> LeagueBytes() {
  std::vector<uint8_t> league(700, 'x');
  std::copy(kTeamTag.begin(), kTeamTag.end(), league.begin() + kTeamTagOffset);
  const auto id = static_cast<uint16_t>(kRostered + 99);
  for (int slot = 0; slot < kRosterSlots; ++slot) {
    league[static_cast<std::size_t>(kRosterOffset + slot * kRosterSlotWidth)] = static_cast<uint8_t>(id & 0xFF);
    league[static_cast<std::size_t>(kRosterOffset + slot * kRosterSlotWidth + 1)] = static_cast<uint8_t>(id >> 8);
  }
  return league;
}

int Import(const std::string& csv, bool force, std::string& report) {
  const auto path = fuzz::FuzzFolder() / "in.csv";
  fuzz::WriteBytes(path, std::span(reinterpret_cast<const uint8_t*>(csv.data()), csv.size()));
  CommandLine line;
  line.action = Action::Import;
  line.csv = path.string();
  line.league = (fuzz::FuzzFolder() / "F.LGE").string();
  line.force = force;
  std::ostringstream out, err;
  const int status = RunImport(line, out, err);
  report = out.str() + err.str();
  return status;
}

std::string List(PoolKind pool) {
  std::ostringstream out, err;
  Require(RunList((fuzz::FuzzFolder() / "F.LGE").string(), pool, out, err) == 0, "the league lists");
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const bool force = input.ConsumeBool();
  std::vector<uint8_t> players = input.ConsumeBytes<uint8_t>(kRecords * kPlayerRecordLength);
  players.resize(kRostered * kPlayerRecordLength);
  players[(kRostered - 1) * kPlayerRecordLength + kYearsOffset] = 1;
  const std::string csv = input.ConsumeRemainingBytesAsString();
  const std::vector<uint8_t> league = LeagueBytes();
  fuzz::WriteBytes(fuzz::FuzzFolder() / "F.LGE", league);
  const auto player_file = fuzz::FuzzFolder() / "F.PYR";
  fuzz::WriteBytes(player_file, players);

  std::string report;
  const int status = Import(csv, force, report);
  Require(status == 0 || status == 1, "the import ends done or refused");
  const std::vector<uint8_t> after = fuzz::ReadBytes(player_file);
  Require(after.size() == players.size(), "the player file keeps its length");
  if (status == 1) Require(after == players, "a refused import changes no byte");
  if (status == 0) {
    Require(Import(csv, true, report) == 0, "the same CSV imports again");
    Require(report.find("changed: 0 records") != std::string::npos, "the same CSV again changes nothing");
    Require(fuzz::ReadBytes(player_file) == after, "the same CSV again writes nothing");
  }
  for (const PoolKind pool : {PoolKind::Rookies, PoolKind::FreeAgents}) {
    const std::string listed = List(pool);
    Require(Import(listed, false, report) == 0, "the list imports back");
    Require(report.find("changed: 0 records") != std::string::npos, "the list imported back changes nothing");
    Require(fuzz::ReadBytes(player_file) == after, "the list imported back writes nothing");
  }
  Require(fuzz::ReadBytes(fuzz::FuzzFolder() / "F.LGE") == league, "the league file never changes");
  return 0;
}
