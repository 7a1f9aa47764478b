// SPDX-License-Identifier: MIT
// Fault loops over the import: the whole import run again and again with
// the Nth system call failing, for every N until it completes, once and
// persistently, for each kind of error and each length of a short write.
// After every run the league file is as it was, and the player file holds
// all the old records or all the new ones, but for the records the message
// names as perhaps partly written, each byte of which is old or new; and
// after the next run (a check) it holds all the old records or all the new
// ones, with no rollback journal left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/player_file.h"
#include "program.h"
#include "support/faulty_files.h"
#include "support/pool_players.h"
#include "support/temp_dir.h"

namespace {

using testing_support::FaultyFiles;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

constexpr int kMaxN = 400;  // a loop that gets this far never completes
const std::vector<int16_t> kChanged{1, 4, 6};
const std::string kCsv = "record,years,last name\r\n1,5,New\r\n4,6,Sum\r\n5,9,ABCDEFGHIJKLM\r\n6,7,Other\r\n";

struct ImportRun {
  int status = -1;
  std::string err;
  std::vector<uint8_t> league, players;
  std::vector<uint8_t> players_after_next;  // after the next run, a check without faults
  std::string next_out, next_err;
  // After the next run: only a journal whose writing failed and whose
  // removal failed too, which the next run refuses as torn, touching
  // nothing.
  bool journal_left = false;
};

ImportRun Import(FaultyFiles* os, const std::function<void(FaultyFiles&)>& arm) {
  TempDir dir;
  WriteFileBytes(dir / "L.LGE", testing_support::LeagueBytes(400, {{0, testing_support::PoolRoster()}}));
  WriteFileBytes(dir / "L.PYR", testing_support::PoolPlayerFileBytes());
  WriteFileBytes(dir / "in.csv", std::vector<uint8_t>(kCsv.begin(), kCsv.end()));
  CommandLine line;
  line.action = Action::Import;
  line.csv = (dir / "in.csv").string();
  line.league = (dir / "L.LGE").string();
  std::ostringstream out, err;
  ImportRun run;
  if (os != nullptr) arm(*os);
  run.status = os != nullptr ? RunImport(line, out, err, *os) : RunImport(line, out, err);
  run.err = err.str();
  run.league = ReadFileBytes(dir / "L.LGE");
  run.players = ReadFileBytes(dir / "L.PYR");
  std::ostringstream next_out, next_err;
  RunCheck(line.league, next_out, next_err);
  run.next_out = next_out.str();
  run.next_err = next_err.str();
  run.players_after_next = ReadFileBytes(dir / "L.PYR");
  run.journal_left = std::filesystem::exists(dir / "L.PYR-journal");
  return run;
}

// The records the message names as perhaps partly written.
std::vector<int16_t> NamedPartlyWritten(const std::string& err) {
  std::vector<int16_t> named;
  const std::size_t end = err.find(" may be partly written");
  if (end == std::string::npos) return named;
  std::size_t at = err.rfind(": record", end);
  if (at == std::string::npos) return named;
  at = err.find(' ', at + 2);
  std::istringstream list(err.substr(at + 1, end - at - 1));
  for (std::string word; list >> word;) named.push_back(static_cast<int16_t>(std::stoi(word)));
  return named;
}

enum class Outcome { AllNew, AllOld, PartlyWrittenNamed };

Outcome Check(const ImportRun& run, const std::vector<uint8_t>& old_bytes, const std::vector<uint8_t>& new_bytes,
              const std::vector<uint8_t>& league, const std::string& label) {
  EXPECT_EQ(run.league, league) << label;
  EXPECT_EQ(run.players.size(), old_bytes.size()) << label;
  if (run.journal_left) {
    EXPECT_EQ(run.players_after_next, old_bytes) << label;
    EXPECT_NE(run.next_out.find("cannot be applied to"), std::string::npos) << label << ": " << run.next_out;
  }
  EXPECT_TRUE(run.players_after_next == old_bytes || run.players_after_next == new_bytes) << label << ": " << run.err;
  if (run.status == 3) EXPECT_EQ(run.players_after_next, old_bytes) << label << ": " << run.next_err;
  if (run.status == 0) {
    EXPECT_EQ(run.players, new_bytes) << label;
    return Outcome::AllNew;
  }
  EXPECT_TRUE(run.status == 1 || run.status == 3) << label << ": " << run.status;
  EXPECT_NE(run.err.find("quillmoor: "), std::string::npos) << label;
  // Partly written (the records named, or all of them when the records were
  // written but could not be undone): each byte old or new, and the next run
  // puts every old record back from the journal.
  const bool all_written = run.status == 3 && run.err.find("every record was written, but") != std::string::npos;
  const std::vector<int16_t> named = all_written ? kChanged : NamedPartlyWritten(run.err);
  for (std::size_t i = 0; i < std::min(run.players.size(), old_bytes.size()); ++i) {
    const auto record = static_cast<int16_t>(i / kPlayerRecordLength + 1);
    if (std::find(named.begin(), named.end(), record) != named.end())
      EXPECT_TRUE(run.players[i] == old_bytes[i] || run.players[i] == new_bytes[i]) << label << ": byte " << i;
    else
      EXPECT_EQ(run.players[i], old_bytes[i]) << label << ": byte " << i << " of record " << record;
  }
  if (named.empty()) {
    std::string said = run.err;
    std::transform(said.begin(), said.end(), said.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_TRUE(said.find("nothing was written") != std::string::npos || said.find("nothing changed") != std::string::npos)
        << label << ": " << run.err;
    return Outcome::AllOld;
  }
  for (const int16_t record : named)
    EXPECT_NE(std::find(kChanged.begin(), kChanged.end(), record), kChanged.end()) << label;
  EXPECT_EQ(run.status, 3) << label;
  EXPECT_NE(run.next_err.find("were put back from the rollback journal"), std::string::npos) << label;
  return Outcome::PartlyWrittenNamed;
}

struct FaultKind {
  std::string name;
  int error = 0;         // an errno value, for a failing call of any kind
  int short_write = -1;  // 0 to 50: the Nth write stores that many bytes
  void Arm(FaultyFiles& os, int n, bool persistent) const {
    if (short_write >= 0) os.ShortWriteAtNth(n, static_cast<std::size_t>(short_write), persistent);
    else os.FailEveryKindFromNth(n, error, persistent);
  }
};

TEST(ImportFaultLoops, ThePlayerFileEndsAllOldOrAllNewOrTheMessageNamesWhatMayBePartlyWritten) {
  const ImportRun clean = Import(nullptr, {});
  ASSERT_EQ(clean.status, 0) << clean.err;
  const std::vector<uint8_t> old_bytes = testing_support::PoolPlayerFileBytes();
  const std::vector<uint8_t> league = testing_support::LeagueBytes(400, {{0, testing_support::PoolRoster()}});
  const std::vector<uint8_t>& new_bytes = clean.players;
  std::vector<FaultKind> kinds{{"ENOSPC", ENOSPC}, {"EIO", EIO}, {"EINTR", EINTR}, {"EAGAIN", EAGAIN}};
  for (int k = 0; k < kPlayerRecordLength; ++k) kinds.push_back({"short write of " + std::to_string(k), 0, k});
  std::map<Outcome, int> outcomes;
  int runs = 0;
  for (const FaultKind& kind : kinds) {
    for (const bool persistent : {false, true}) {
      int n = 1;
      for (; n <= kMaxN; ++n) {
        FaultyFiles os;
        const ImportRun run = Import(&os, [&](FaultyFiles& o) { kind.Arm(o, n, persistent); });
        const std::string label = kind.name + (persistent ? " from" : " at") + " call " + std::to_string(n);
        ++runs;
        ++outcomes[Check(run, old_bytes, new_bytes, league, label)];
        if (!os.Fired()) break;
      }
      EXPECT_LE(n, kMaxN) << kind.name << ": the import never completed";
    }
  }
  std::printf("import fault loops: %d runs: %d all new, %d all old, %d with the partly written records named\n", runs,
              outcomes[Outcome::AllNew], outcomes[Outcome::AllOld], outcomes[Outcome::PartlyWrittenNamed]);
  EXPECT_GT(outcomes[Outcome::AllOld], 0);
  EXPECT_GT(outcomes[Outcome::PartlyWrittenNamed], 0);
}

}  // namespace
