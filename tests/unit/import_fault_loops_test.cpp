// SPDX-License-Identifier: MIT
// Fault loops over the import: the whole import run again and again with
// the Nth system call failing, for every N until it completes, once and
// persistently, for each kind of error and each length of a short write.
// After every run the league file is as it was, and the player file holds
// all the old records or all the new ones, but for the records the message
// names as perhaps partly written, each byte of which is old or new; and
// after the next run (a check) it holds all the old records or all the new
// ones, the league loads, and no rollback journal is left.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "batch/held_signals.h"
#include "data/import_journal.h"
#include "data/player_file.h"
#include "program.h"
#include "support/faulty_files.h"
#include "support/held_lock.h"
#include "support/pool_players.h"
#include "support/temp_dir.h"
#include "toolkit/files/file_services.h"

namespace {

using testing_support::FaultyFiles;
using testing_support::OsCall;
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
  int next_status = -1;
  std::string next_out, next_err;
  bool journal_left = false;  // after the next run
};

ImportRun Import(FaultyFiles* os, const std::function<void(FaultyFiles&)>& arm) {
  testing_support::PoolImportFolder folder(kCsv);
  const TempDir& dir = folder.dir;
  const CommandLine& line = folder.line;
  std::ostringstream out, err;
  ImportRun run;
  if (os != nullptr) arm(*os);
  run.status = os != nullptr ? RunImport(line, out, err, *os) : RunImport(line, out, err);
  run.err = err.str();
  run.league = ReadFileBytes(dir / "L.LGE");
  run.players = ReadFileBytes(dir / "L.PYR");
  std::ostringstream next_out, next_err;
  run.next_status = RunCheck(line.league, next_out, next_err);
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
  // A journal whose writing failed and whose removal failed too is torn,
  // and removed, or whole, and applied, which puts back what the records
  // hold: the next run always ends with the league usable.
  EXPECT_FALSE(run.journal_left) << label;
  EXPECT_EQ(run.next_status, 0) << label << ": " << run.next_out;
  EXPECT_TRUE(run.players_after_next == old_bytes || run.players_after_next == new_bytes) << label << ": " << run.err;
  if (run.status == 3) {
    EXPECT_EQ(run.players_after_next, old_bytes) << label << ": " << run.next_err;
  }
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

// A league, its player file and the CSV of the loops above in a folder of
// their own, kept from one run to the next.
struct League {
  testing_support::PoolImportFolder folder{kCsv};
  const TempDir& dir = folder.dir;
  struct Run {
    int status = -1;
    std::string out, err;
  };
  Run Import(tk::OsFiles& os) const {
    std::ostringstream out, err;
    Run run;
    run.status = RunImport(folder.line, out, err, os);
    run.out = out.str();
    run.err = err.str();
    return run;
  }
  Run Check() const {
    std::ostringstream out, err;
    Run run;
    run.status = RunCheck((dir / "L.LGE").string(), out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
  }
  Run List() const {
    std::ostringstream out, err;
    Run run;
    run.status = RunList((dir / "L.LGE").string(), PoolKind::Rookies, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
  }
  std::vector<uint8_t> Players() const { return ReadFileBytes(dir / "L.PYR"); }
  std::filesystem::path Journal() const { return dir / "L.PYR-journal"; }
  // The journal's name as the program says it: beside the real path.
  std::string JournalNamed() const { return (std::filesystem::canonical(dir.path()) / "L.PYR-journal").string(); }
  // Runs the import in a child process that does action just before (after:
  // just after) its nth system call; returns the child's wait status.
  int ImportInChild(int n, const std::function<void()>& action, bool after = false) const {
    const pid_t pid = ::fork();
    if (pid == 0) {
      FaultyFiles os;
      if (after) os.AfterNthCall(n, action);
      else os.BeforeNthCall(n, action);
      _exit(Import(os).status);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }
};

const std::vector<uint8_t>& OldPlayers() {
  static const std::vector<uint8_t> bytes = testing_support::PoolPlayerFileBytes();
  return bytes;
}

const std::vector<uint8_t>& NewPlayers() {
  static const std::vector<uint8_t> bytes = [] {
    League league;
    EXPECT_EQ(league.Import(tk::SystemFiles()).status, 0);
    return league.Players();
  }();
  return bytes;
}

// Where the calls of a clean import fall, 1-based: the lock on the records
// (where the write phase, and the holding of signals, starts), the journal's open, its
// one write, the first write of a record, the journal's removal, the
// folder's flush after it (the end of the write phase), and all calls.
struct Steps {
  int phase_start = 0, journal_open = 0, journal_write = 0, first_record_write = 0, journal_unlink = 0, phase_end = 0, total = 0;
};

Steps CleanSteps() {
  League league;
  FaultyFiles os;
  EXPECT_EQ(league.Import(os).status, 0);
  Steps steps;
  std::size_t open = 0;
  const std::vector<OsCall>& calls = os.Calls();
  for (std::size_t k = 0; k < calls.size(); ++k) {
    const int n = static_cast<int>(k) + 1;
    if (calls[k] == OsCall::Open && os.Opens()[open++].path.ends_with("-journal") && steps.journal_open == 0)
      steps.journal_open = n;
    if (calls[k] == OsCall::Pwrite && steps.journal_open != 0) {
      if (steps.journal_write == 0) steps.journal_write = n;
      else if (steps.first_record_write == 0) steps.first_record_write = n;
    }
    if (calls[k] == OsCall::WriteLock && steps.phase_start == 0) steps.phase_start = n;
    if (calls[k] == OsCall::Unlink) steps.journal_unlink = n;
    if (calls[k] == OsCall::SyncDirectory) steps.phase_end = n;
  }
  steps.total = static_cast<int>(calls.size());
  EXPECT_LT(0, steps.phase_start);
  EXPECT_LT(steps.phase_start, steps.journal_open);
  EXPECT_LT(steps.journal_open, steps.journal_write);
  EXPECT_LT(steps.journal_write, steps.first_record_write);
  EXPECT_LT(steps.first_record_write, steps.journal_unlink);
  EXPECT_LT(steps.journal_unlink, steps.phase_end);
  return steps;
}

// SIGINT, SIGTERM, SIGHUP or SIGQUIT at any call from the lock on the
// records to the end of the write phase: held until the records are all new or all old
// again, then the import ends with the signal's status and says which.
TEST(ImportSignals, ASignalDuringTheWritesLeavesAllOldOrAllNewAndSaysWhich) {
  const Steps steps = CleanSteps();
  int all_new = 0, all_old = 0;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    for (int n = steps.phase_start; n <= steps.phase_end; ++n) {
      const std::string label = std::string(SignalName(signal)) + " before call " + std::to_string(n);
      League league;
      FaultyFiles os;
      os.BeforeNthCall(n, [signal] { std::raise(signal); });
      const League::Run run = league.Import(os);
      EXPECT_EQ(run.status, 128 + signal) << label << ": " << run.err;
      EXPECT_NE(run.err.find(std::string(SignalName(signal)) + " came while the import was written"), std::string::npos)
          << label << ": " << run.err;
      EXPECT_FALSE(std::filesystem::exists(league.Journal())) << label;
      if (league.Players() == NewPlayers()) {
        ++all_new;
        EXPECT_NE(run.err.find("the import was written whole"), std::string::npos) << label << ": " << run.err;
        EXPECT_NE(run.out.find("changed: 3 records, unchanged: 1\n"), std::string::npos) << label << ": " << run.out;
      } else {
        ++all_old;
        EXPECT_EQ(league.Players(), OldPlayers()) << label;
        EXPECT_TRUE(run.err.find("Nothing was written") != std::string::npos ||
                    run.err.find("nothing was written") != std::string::npos ||
                    run.err.find("nothing changed") != std::string::npos)
            << label << ": " << run.err;
        EXPECT_EQ(run.out, "") << label;
      }
      // The next run finds nothing to put back.
      const League::Run next = league.Check();
      EXPECT_EQ(next.status, 0) << label << ": " << next.out;
      EXPECT_EQ(next.err, "") << label;
    }
  }
  EXPECT_GT(all_new, 0);
  EXPECT_GT(all_old, 0);
}

// Before the write phase a signal ends the import at once, as it would any
// program: nothing was written and no journal is left.
TEST(ImportSignals, ASignalBeforeTheWritesEndsTheImportAtOnceWithNothingWritten) {
  const Steps steps = CleanSteps();
  for (int n = 1; n < steps.phase_start; n += 3) {
    League league;
    const int status = league.ImportInChild(n, [] { std::raise(SIGTERM); });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "call " << n << ": " << status;
    EXPECT_EQ(league.Players(), OldPlayers()) << "call " << n;
    EXPECT_FALSE(std::filesystem::exists(league.Journal())) << "call " << n;
  }
}

TEST(ImportSignals, TheStatusOfAHeldSignalEndsTheProcessByThatSignal) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      EndBySignal(SignalStatus(signal));
      _exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << SignalName(signal);
  }
}

// The process ended (by SIGKILL, or by _exit as a crash would) just before
// or just after each of its system calls, then the next run opens the
// league (a check or a list): it loads, the file is all old or all new,
// never a mix, no journal is left, and what the run says is true: the old
// records put back where the journal was whole, the unfinished journal
// removed where it was not, nothing where there was none.
TEST(ImportJournal, AnImportEndedAtAnyCallIsAllOldOrAllNewAfterTheNextRun) {
  const Steps steps = CleanSteps();
  struct Death {
    std::string name;
    bool after, killed;
  };
  const std::vector<Death> deaths{
      {"_exit before", false, false}, {"_exit after", true, false}, {"SIGKILL before", false, true},
      {"SIGKILL after", true, true}};
  std::map<std::string, int> outcomes;
  for (const Death& death : deaths) {
    for (int n = 1; n <= steps.total; ++n) {
      const std::string label = death.name + " call " + std::to_string(n);
      League league;
      const int status = league.ImportInChild(
          n, [killed = death.killed] { killed ? static_cast<void>(std::raise(SIGKILL)) : _exit(99); }, death.after);
      ASSERT_TRUE(death.killed ? WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL
                               : WIFEXITED(status) && WEXITSTATUS(status) == 99)
          << label << ": " << status;
      const int made = death.after ? n : n - 1;  // calls that were made
      if (std::filesystem::exists(league.Journal())) {
        const auto others = std::filesystem::perms::group_all | std::filesystem::perms::others_all;
        EXPECT_EQ(std::filesystem::status(league.Journal()).permissions() & others, std::filesystem::perms::none)
            << label;
      }
      const bool list = n % 2 == 0;
      const League::Run next = list ? league.List() : league.Check();
      EXPECT_EQ(next.status, 0) << label << ": " << next.out << next.err;
      EXPECT_FALSE(std::filesystem::exists(league.Journal())) << label;
      std::string outcome;
      if (made >= steps.journal_open && made < steps.journal_write) {
        outcome = "the unfinished journal removed";
        EXPECT_EQ(next.err, "quillmoor: an import was cut off before it wrote anything; its unfinished journal was "
                            "removed (" + league.JournalNamed() + ")\n")
            << label;
      } else if (made >= steps.journal_write && made < steps.journal_unlink) {
        outcome = "the old records put back";
        EXPECT_NE(next.err.find("were put back from the rollback journal"), std::string::npos)
            << label << ": " << next.err;
      } else {
        outcome = made < steps.journal_open ? "nothing to do, all old" : "nothing to do, all new";
        EXPECT_EQ(next.err, "") << label;
      }
      ++outcomes[outcome];
      EXPECT_EQ(league.Players(), made >= steps.journal_unlink ? NewPlayers() : OldPlayers()) << label;
    }
  }
  std::printf("import death loop: %d calls, %zu deaths:", steps.total, deaths.size() * static_cast<std::size_t>(steps.total));
  for (const auto& [outcome, count] : outcomes) std::printf(" %d %s;", count, outcome.c_str());
  std::printf("\n");
  EXPECT_EQ(outcomes.size(), 4U);
}

// Runs run in a forked child whose files take back, before their Nth call,
// everything not yet flushed, as a power cut does; the child then ends with
// status 99. Returns the child's exit status, or -1 when it did not exit.
int StatusWithPowerCutBefore(int n, const std::function<int(FaultyFiles&)>& run) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    FaultyFiles os;
    os.WatchDurability();
    os.BeforeNthCall(n, [&os] {
      os.PowerCut();
      _exit(99);
    });
    _exit(run(os));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A power cut just before each system call: what was not flushed is lost
// (every write since its file's last flush, every file made or name removed
// since its folder's last flush), then the next run. The file is all old
// until the journal's removal is flushed, all new after; the journal is
// never found torn.
TEST(ImportJournal, APowerCutAtAnyCallIsAllOldOrAllNewAfterTheNextRun) {
  const Steps steps = CleanSteps();
  int restored = 0;
  for (int n = 1; n <= steps.total + 1; ++n) {
    const std::string label = "power cut before call " + std::to_string(n);
    League league;
    const int status = StatusWithPowerCutBefore(n, [&league](FaultyFiles& os) { return league.Import(os).status; });
    ASSERT_GE(status, 0) << label;
    const League::Run next = league.Check();
    EXPECT_EQ(next.status, 0) << label << ": " << next.out;
    EXPECT_FALSE(std::filesystem::exists(league.Journal())) << label;
    if (next.err.find("were put back from the rollback journal") != std::string::npos) ++restored;
    EXPECT_EQ(next.err.find("before it wrote anything"), std::string::npos) << label << ": " << next.err;
    EXPECT_EQ(league.Players(), n > steps.phase_end ? NewPlayers() : OldPlayers()) << label << ": " << next.err;
  }
  EXPECT_GT(restored, 0);
}

// A journal as an import leaves it, for the records 1 and 4, with the old
// bytes given (by default unlike the ones the file holds), made through
// player_name (another name of the file, a hard link, where it is not
// L.PYR) for a file of length bytes.
std::vector<uint8_t> JournalBytes(const League& league, const std::string& player_name, int64_t length,
                                  std::vector<uint8_t> one = std::vector<uint8_t>(kPlayerRecordLength, 0x41),
                                  std::vector<uint8_t> four = std::vector<uint8_t>(kPlayerRecordLength, 0x42)) {
  const std::vector<tk::RecordChange> changes{{4, four, four}, {1, one, one}};
  const std::filesystem::path player = league.dir / player_name;
  if (player_name != "L.PYR") std::filesystem::create_hard_link(league.dir / "L.PYR", player);
  {
    tk::FileStat identity;
    EXPECT_EQ(tk::SystemFiles().stat(player.string(), identity), 0);
    ::ImportJournal journal(tk::SystemFiles());
    EXPECT_EQ(journal.write(player.string(), identity, length, changes), "");
  }
  const std::vector<uint8_t> bytes = ReadFileBytes(league.dir / (player_name + "-journal"));
  std::filesystem::remove(league.dir / (player_name + "-journal"));
  if (player_name != "L.PYR") std::filesystem::remove(player);
  return bytes;
}

// The journal an import of records 1 and 4 of the league as it is leaves:
// its old bytes are the ones the file holds.
std::vector<uint8_t> FaithfulJournal(const League& league) {
  const std::vector<uint8_t>& now = OldPlayers();
  const auto record = [&](int n) {
    const auto at = now.begin() + static_cast<std::ptrdiff_t>((n - 1) * kPlayerRecordLength);
    return std::vector<uint8_t>(at, at + kPlayerRecordLength);
  };
  return JournalBytes(league, "L.PYR", static_cast<int64_t>(now.size()), record(1), record(4));
}

TEST(ImportJournal, ASoundJournalIsAppliedOnceByWhateverOpensTheLeague) {
  League league;
  const auto length = static_cast<int64_t>(OldPlayers().size());
  const std::vector<uint8_t> journal = JournalBytes(league, "L.PYR", length);
  std::vector<uint8_t> expected = OldPlayers();
  std::fill_n(expected.begin(), kPlayerRecordLength, 0x41);
  std::fill_n(expected.begin() + 3 * kPlayerRecordLength, kPlayerRecordLength, 0x42);
  WriteFileBytes(league.Journal(), journal);
  const League::Run check = league.Check();
  EXPECT_EQ(check.err, "quillmoor: An import into " + (std::filesystem::canonical(league.dir.path()) / "L.PYR").string() +
                           " was cut off: the old bytes of its 2 records were put back from the rollback journal, "
                           "which was then removed.\n");
  EXPECT_EQ(league.Players(), expected);
  EXPECT_FALSE(std::filesystem::exists(league.Journal()));
  EXPECT_EQ(league.Check().err, "");
}

// A journal cut off while it was written (at every length), or whose
// checksum fails, while the file still holds the old bytes of every record
// it got as far as: no record was written after it, so it is removed with
// a note, and the check, the list and the import all go on.
TEST(ImportJournal, ATornJournalThatNoWriteFollowedIsRemovedAndTheLeagueOpens) {
  League league;
  const std::vector<uint8_t> whole = FaithfulJournal(league);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> journals;
  for (std::size_t cut = 0; cut < whole.size(); ++cut)
    journals.emplace_back("cut to " + std::to_string(cut) + " bytes",
                          std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
  for (std::size_t at = whole.size() - 4; at < whole.size(); ++at) {
    std::vector<uint8_t> damaged = whole;
    damaged[at] ^= 0x01;
    journals.emplace_back("checksum byte " + std::to_string(at) + " wrong", damaged);
  }
  const std::string note = "quillmoor: an import was cut off before it wrote anything; its unfinished journal was "
                           "removed (" + league.JournalNamed() + ")\n";
  int k = 0;
  for (const auto& [name, bytes] : journals) {
    WriteFileBytes(league.Journal(), bytes);
    ::chmod(league.Journal().c_str(), 0600);
    switch (k++ % 3) {
      case 0: {
        const League::Run check = league.Check();
        EXPECT_EQ(check.status, 0) << name << ": " << check.out;
        EXPECT_EQ(check.err, note) << name;
        break;
      }
      case 1: {
        const League::Run list = league.List();
        EXPECT_EQ(list.status, 0) << name;
        EXPECT_EQ(list.err, note) << name;
        EXPECT_NE(list.out, "") << name;
        break;
      }
      default: {
        const League::Run import = league.Import(tk::SystemFiles());
        EXPECT_EQ(import.status, 0) << name << ": " << import.err;
        EXPECT_EQ(import.err, note) << name;
        EXPECT_EQ(league.Players(), NewPlayers()) << name;
        WriteFileBytes(league.dir / "L.PYR", OldPlayers());
      }
    }
    EXPECT_EQ(league.Players(), OldPlayers()) << name;
    EXPECT_FALSE(std::filesystem::exists(league.Journal())) << name;
  }
}

// A journal that could have been followed by writes (whole, or torn where
// the file no longer holds the old bytes it kept), damaged at any byte, or
// of another player file, another length or another file at this name:
// refused by the check, the list and the import alike, with what to do,
// and neither the player file nor the journal changes.
TEST(ImportJournal, AJournalThatMayHaveBeenFollowedByWritesOrIsAnotherFilesIsRefused) {
  League league;
  const auto length = static_cast<int64_t>(OldPlayers().size());
  const std::vector<uint8_t> sound = JournalBytes(league, "L.PYR", length);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> journals;
  // Cut after its first record: the file holds other bytes there.
  const std::size_t first_record_end = sound.size() - 4 - kPlayerRecordLength - 2;
  for (std::size_t cut = first_record_end; cut < sound.size(); ++cut)
    journals.emplace_back("cut to " + std::to_string(cut) + " bytes",
                          std::vector<uint8_t>(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(cut)));
  for (std::size_t at = 0; at < sound.size(); ++at) {
    std::vector<uint8_t> damaged = sound;
    damaged[at] ^= 0x10;
    journals.emplace_back("byte " + std::to_string(at) + " damaged", damaged);
  }
  journals.emplace_back("longer than its parts", [&] {
    std::vector<uint8_t> longer = sound;
    longer.push_back(0);
    return longer;
  }());
  journals.emplace_back("of another player file", JournalBytes(league, "OTHER.PYR", length));
  journals.emplace_back("of a longer player file", JournalBytes(league, "L.PYR", length + kPlayerRecordLength));
  {
    // Made for the file that stood at this name before a copy replaced it.
    League other;
    journals.emplace_back("of another file at this name", FaithfulJournal(other));
  }
  std::vector<uint8_t> older = sound;
  older[7] = '1';
  journals.emplace_back("of another form", older);
  for (const auto& [name, bytes] : journals) {
    WriteFileBytes(league.Journal(), bytes);
    ::chmod(league.Journal().c_str(), 0600);
    const League::Run check = league.Check();
    EXPECT_EQ(check.status, 1) << name;
    EXPECT_NE(check.out.find("The rollback journal " + league.JournalNamed() + " cannot be applied to"),
              std::string::npos)
        << name << ": " << check.out;
    EXPECT_NE(check.out.find("Nothing was written. If no import into this league was cut off, remove the journal"),
              std::string::npos)
        << name;
    const League::Run list = league.List();
    EXPECT_EQ(list.status, 1) << name;
    EXPECT_EQ(list.out, "") << name;
    const League::Run import = league.Import(tk::SystemFiles());
    EXPECT_EQ(import.status, 1) << name;
    EXPECT_NE(import.err.find("cannot be applied to"), std::string::npos) << name;
    EXPECT_EQ(league.Players(), OldPlayers()) << name;
    EXPECT_EQ(ReadFileBytes(league.Journal()), bytes) << name;
  }
}

// A journal that cannot be applied now: its player file may not be written,
// or another process holds it, importing at this moment. The league is
// refused with what to do, and nothing changes.
TEST(ImportJournal, AJournalThatCannotBeAppliedNowIsLeftAsItIs) {
  League league;
  const auto length = static_cast<int64_t>(OldPlayers().size());
  const std::vector<uint8_t> journal = JournalBytes(league, "L.PYR", length);
  WriteFileBytes(league.Journal(), journal);
  {
    FaultyFiles os;
    os.RefuseWriteOpens(EACCES);
    std::ostringstream out, err;
    EXPECT_EQ(RunCheck((league.dir / "L.LGE").string(), out, err, os), 1);
    EXPECT_NE(out.str().find("of an import that was cut off cannot be opened for reading and writing (Permission "
                             "denied); nothing was written. Open the league again once it can."),
              std::string::npos)
        << out.str();
  }
  {
    const testing_support::HeldLock lock(league.Journal(), 1, 1);
    const League::Run check = league.Check();
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("Another Quillmoor process is importing into"), std::string::npos) << check.out;
    const League::Run import = league.Import(tk::SystemFiles());
    EXPECT_EQ(import.status, 1);
    EXPECT_NE(import.err.find("Another Quillmoor process is importing into"), std::string::npos) << import.err;
  }
  EXPECT_EQ(league.Players(), OldPlayers());
  EXPECT_EQ(ReadFileBytes(league.Journal()), journal);
}

TEST(ImportJournal, AnImportWhoseJournalCannotBeWrittenIsRefusedBeforeAnyRecordIsTouched) {
  const std::vector<std::pair<std::string, std::function<void(FaultyFiles&)>>> faults{
      {"a folder that may not be written", [](FaultyFiles& os) { os.RefuseCreates(EACCES); }},
      {"a full disk", [](FaultyFiles& os) { os.RefuseCreates(ENOSPC); }},
      {"a journal that cannot be flushed", [](FaultyFiles& os) { os.FailNth(OsCall::Fdatasync, 1, EIO); }},
      {"a folder that cannot be flushed", [](FaultyFiles& os) { os.FailNth(OsCall::SyncDirectory, 1, EIO); }},
  };
  for (const auto& [name, arm] : faults) {
    League league;
    FaultyFiles os;
    arm(os);
    const League::Run run = league.Import(os);
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_NE(run.err.find("The rollback journal " + league.JournalNamed() + " could not be"), std::string::npos)
        << name << ": " << run.err;
    EXPECT_NE(run.err.find("so no record was touched: nothing was written"), std::string::npos) << name;
    EXPECT_EQ(run.out, "") << name;
    EXPECT_EQ(league.Players(), OldPlayers()) << name;
    EXPECT_FALSE(std::filesystem::exists(league.Journal())) << name;
    EXPECT_EQ(os.Count(OsCall::Pwrite), os.Count(OsCall::Open) > 0 && name.find("flushed") != std::string::npos ? 1 : 0)
        << name << ": only the journal's own write";
  }
}

// Another program shortens the player file, or renames a copy over it, just
// before the Nth write: the import stops at its next look, or finds the
// change once the records are flushed; it says that another program changed
// the file, puts back what it wrote, never writes past the length it read,
// and the file at the name is the other program's.
TEST(ImportIdentity, AFileShortenedOrReplacedDuringTheWritesIsReportedAndNeverLengthened) {
  const int writes = 4;  // the journal's and three records'
  for (int n = 1; n <= writes; ++n) {
    {
      const std::string label = "shortened before write " + std::to_string(n);
      League league;
      FaultyFiles os;
      const std::filesystem::path players = league.dir / "L.PYR";
      os.BeforeNth(OsCall::Pwrite, n, [&] { std::filesystem::resize_file(players, 2 * kPlayerRecordLength); });
      const League::Run run = league.Import(os);
      EXPECT_EQ(run.status, 1) << label << ": " << run.err;
      EXPECT_NE(run.err.find("quillmoor: another program changed or replaced the player file during the import"),
                std::string::npos)
          << label << ": " << run.err;
      EXPECT_NE(run.err.find("nothing"), std::string::npos) << label << ": " << run.err;
      EXPECT_EQ(run.out, "") << label;
      // What another program's shortening left: old bytes, or none (0).
      const std::vector<uint8_t> now = league.Players();
      EXPECT_LE(now.size(), OldPlayers().size()) << label;
      for (std::size_t i = 0; i < now.size(); ++i)
        EXPECT_TRUE(now[i] == OldPlayers()[i] || (i >= 2 * kPlayerRecordLength && now[i] == 0)) << label << " byte " << i;
      EXPECT_FALSE(std::filesystem::exists(league.Journal())) << label;
    }
    {
      const std::string label = "replaced before write " + std::to_string(n);
      League league;
      FaultyFiles os;
      const std::filesystem::path players = league.dir / "L.PYR";
      std::vector<uint8_t> copy;
      os.BeforeNth(OsCall::Pwrite, n, [&] {
        copy = ReadFileBytes(players);
        WriteFileBytes(league.dir / "copy", copy);
        std::filesystem::rename(league.dir / "copy", players);
      });
      const League::Run run = league.Import(os);
      // Replaced between the last look and the last write: the records went
      // to the file that was read, and the status says the file at the name
      // may not hold them.
      EXPECT_EQ(run.status, n == writes ? 3 : 1) << label << ": " << run.err;
      EXPECT_NE(run.err.find("quillmoor: another program changed or replaced the player file during the import"),
                std::string::npos)
          << label << ": " << run.err;
      EXPECT_EQ(league.Players(), copy) << label;
      EXPECT_EQ(run.out, "") << label;
      EXPECT_FALSE(std::filesystem::exists(league.Journal())) << label;
    }
  }
  // After the last write, before the flush: the records are written, to the
  // file that was read, and the report says the file was replaced.
  League league;
  FaultyFiles os;
  const std::filesystem::path players = league.dir / "L.PYR";
  os.BeforeNth(OsCall::Fdatasync, 2, [&] {
    WriteFileBytes(league.dir / "copy", OldPlayers());
    std::filesystem::rename(league.dir / "copy", players);
  });
  const League::Run run = league.Import(os);
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_NE(run.err.find("another program changed or replaced the player file during the import: " + players.string() +
                         " was replaced, removed or moved by another program while 3 records were written"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(league.Players(), OldPlayers());
}

// The nth call (1-based) among calls whose kind is call and, for opens,
// whose path ends as given; 0 when there is none.
int NthCall(const FaultyFiles& os, OsCall call, int nth, const std::string& path_end = "") {
  std::size_t open = 0;
  for (std::size_t k = 0; k < os.Calls().size(); ++k) {
    if (os.Calls()[k] != call) continue;
    if (call == OsCall::Open && !os.Opens()[open++].path.ends_with(path_end)) continue;
    if (--nth == 0) return static_cast<int>(k) + 1;
  }
  return 0;
}

// Another process opens the league (a check, a list or an import) at each
// call of an import's write phase. While the import's journal is there and
// held it is refused as in use, touching nothing, and the import writes
// every record. Only a journal just made and not yet held can be taken for
// a torn one and removed, and then the import finds it gone and writes
// nothing.
TEST(ImportJournal, ALeagueOpenedByAnotherProcessMidImportNeverTakesTheLiveJournalForALeftOne) {
  const Steps steps = CleanSteps();
  int refused_as_in_use = 0;
  for (int n = steps.phase_start; n <= steps.phase_end; ++n) {
    const std::string label = "opened before call " + std::to_string(n);
    League league;
    int other_status = -1;
    std::string other_said;
    FaultyFiles os;
    os.BeforeNthCall(n, [&] {
      const pid_t pid = ::fork();
      if (pid == 0) {
        const League::Run run = n % 3 == 0   ? league.Check()
                                : n % 3 == 1 ? league.List()
                                             : league.Import(tk::SystemFiles());
        const std::string said = run.out + run.err;
        WriteFileBytes(league.dir / "said", std::vector<uint8_t>(said.begin(), said.end()));
        _exit(run.status);
      }
      int status = 0;
      ::waitpid(pid, &status, 0);
      other_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      const std::vector<uint8_t> said = ReadFileBytes(league.dir / "said");
      other_said.assign(said.begin(), said.end());
    });
    const League::Run run = league.Import(os);
    EXPECT_EQ(other_said.find("were put back from the rollback journal"), std::string::npos) << label << ": " << other_said;
    if (n >= steps.journal_open + 2 && n <= steps.journal_unlink) {
      ++refused_as_in_use;
      EXPECT_EQ(other_status, 1) << label;
      EXPECT_NE(other_said.find("Another Quillmoor process is importing into"), std::string::npos)
          << label << ": " << other_said;
    }
    if (other_said.find("before it wrote anything") != std::string::npos) {
      EXPECT_EQ(run.status, 1) << label;
      EXPECT_NE(run.err.find("removed by another Quillmoor process as soon as it was made"), std::string::npos)
          << label << ": " << run.err;
      EXPECT_EQ(league.Players(), OldPlayers()) << label;
    } else {
      EXPECT_EQ(run.status, 0) << label << ": " << run.err;
      EXPECT_EQ(league.Players(), NewPlayers()) << label;
    }
    EXPECT_FALSE(std::filesystem::exists(league.Journal())) << label;
    EXPECT_EQ(league.Check().err, "") << label;
  }
  EXPECT_GT(refused_as_in_use, 0);
}

// The journal's removal after the writes fails: a journal left would undo
// the import at the next run, so the import puts every record back and says
// so. When the removal fails again, the journal left holds what the records
// hold again, and the next run changes nothing.
TEST(ImportJournal, AFailedRemovalOfTheJournalAfterTheWritesUndoesTheImport) {
  for (const bool again : {false, true}) {
    League league;
    FaultyFiles os;
    os.FailNth(OsCall::Unlink, 1, EIO);
    if (again) os.FailNth(OsCall::Unlink, 2, EIO);
    const League::Run run = league.Import(os);
    EXPECT_EQ(run.status, 1) << again;
    EXPECT_NE(run.err.find("every record was written, but the rollback journal " + league.JournalNamed() +
                           " could not be removed (Input/output error): so every record written got its old bytes "
                           "back, and nothing was written"),
              std::string::npos)
        << again << ": " << run.err;
    EXPECT_EQ(run.out, "") << again;
    EXPECT_EQ(league.Players(), OldPlayers()) << again;
    EXPECT_EQ(std::filesystem::exists(league.Journal()), again);
    const League::Run next = league.Check();
    EXPECT_EQ(next.status, 0) << again << ": " << next.out;
    EXPECT_EQ(league.Players(), OldPlayers()) << again;
    EXPECT_FALSE(std::filesystem::exists(league.Journal())) << again;
  }
}

// Another program renames a copy over the player file just as the journal
// is to be applied through a second descriptor: nothing is written to
// either file, the journal is kept, and the next run refuses it as made for
// another file.
TEST(ImportJournal, APlayerFileReplacedAsTheJournalIsAppliedIsNotWritten) {
  const auto length = static_cast<int64_t>(OldPlayers().size());
  int second_open = 0;
  {
    League probe;
    WriteFileBytes(probe.Journal(), JournalBytes(probe, "L.PYR", length));
    ::chmod(probe.Journal().c_str(), 0600);
    FaultyFiles os;
    std::ostringstream out, err;
    EXPECT_EQ(RunCheck((probe.dir / "L.LGE").string(), out, err, os), 0) << out.str();
    second_open = NthCall(os, OsCall::Open, 2, "/L.PYR");
    ASSERT_GT(second_open, 0);
  }
  League league;
  const std::vector<uint8_t> journal = JournalBytes(league, "L.PYR", length);
  WriteFileBytes(league.Journal(), journal);
  ::chmod(league.Journal().c_str(), 0600);
  FaultyFiles os;
  os.BeforeNthCall(second_open, [&] {
    WriteFileBytes(league.dir / "copy", OldPlayers());
    std::filesystem::rename(league.dir / "copy", league.dir / "L.PYR");
  });
  std::ostringstream out, err;
  EXPECT_EQ(RunCheck((league.dir / "L.LGE").string(), out, err, os), 1);
  EXPECT_NE(out.str().find("was replaced by another program while the rollback journal " + league.JournalNamed() +
                           " was to be applied: nothing was written, and the journal is kept"),
            std::string::npos)
      << out.str();
  EXPECT_EQ(league.Players(), OldPlayers());
  EXPECT_EQ(ReadFileBytes(league.Journal()), journal);
  const League::Run next = league.Check();
  EXPECT_EQ(next.status, 1);
  EXPECT_NE(next.out.find("it was made for another file at this name"), std::string::npos) << next.out;
  EXPECT_EQ(league.Players(), OldPlayers());
}

// A power cut at any call of a recovery and of a save of one of its records
// after it (as the editor saves: one record, no journal): the journal's
// removal is flushed before the league is used, so a save that was flushed
// is never undone by a journal come back; before it, the next run puts the
// old records back again.
TEST(ImportJournal, APowerCutAfterARecoveryNeverBringsTheJournalBackOverASave) {
  const auto length = static_cast<int64_t>(OldPlayers().size());
  const std::vector<uint8_t> saved(kPlayerRecordLength, 0x45);
  const auto recover_then_save = [&](const League& league, tk::OsFiles& os) {
    std::ostringstream out, err;
    if (RunCheck((league.dir / "L.LGE").string(), out, err, os) != 0) return false;
    tk::FileServices files(os);
    if (!files.open(1, (league.dir / "L.PYR").string(), tk::FileAccess::Random, kPlayerRecordLength, false).ok())
      return false;
    std::vector<uint8_t> previous(kPlayerRecordLength);
    if (!files.read_record_afresh(1, 1, previous).ok) return false;
    return files.put_record(1, 1, saved, previous).ok;
  };
  const auto cut_off_league = [&](League& league) {
    WriteFileBytes(league.Journal(), JournalBytes(league, "L.PYR", length));
    ::chmod(league.Journal().c_str(), 0600);
  };
  int total = 0, save_flush = 0;
  {
    League probe;
    cut_off_league(probe);
    FaultyFiles os;
    EXPECT_TRUE(recover_then_save(probe, os));
    total = os.TotalCount();
    save_flush = NthCall(os, OsCall::Fdatasync, os.Count(OsCall::Fdatasync));
  }
  std::vector<uint8_t> recovered = OldPlayers();
  std::fill_n(recovered.begin(), kPlayerRecordLength, 0x41);
  std::fill_n(recovered.begin() + 3 * kPlayerRecordLength, kPlayerRecordLength, 0x42);
  std::vector<uint8_t> with_save = recovered;
  std::copy(saved.begin(), saved.end(), with_save.begin());
  for (int n = 1; n <= total + 1; ++n) {
    const std::string label = "power cut before call " + std::to_string(n);
    League league;
    cut_off_league(league);
    const int status =
        StatusWithPowerCutBefore(n, [&](FaultyFiles& os) { return recover_then_save(league, os) ? 0 : 1; });
    EXPECT_EQ(status, n <= total ? 99 : 0) << label;
    const League::Run next = league.Check();
    EXPECT_EQ(next.status, 0) << label << ": " << next.out;
    EXPECT_FALSE(std::filesystem::exists(league.Journal())) << label;
    EXPECT_EQ(league.Players(), n > save_flush ? with_save : recovered) << label << ": " << next.err;
  }
}

// Another program lengthens the player file at any call between the
// import's check and its last look at the file: the import says so, puts
// back what it wrote and writes nothing past the end it read, so the file
// holds the old records and the other program's bytes. Lengthened after the
// last look, the import is whole and the added bytes stay.
TEST(ImportIdentity, AFileLengthenedBetweenTheCheckAndTheWritesIsReportedAndKeepsItsBytes) {
  const Steps steps = CleanSteps();
  int last_look = 0;
  {
    League probe;
    FaultyFiles os;
    EXPECT_EQ(probe.Import(os).status, 0);
    const int records_flush = NthCall(os, OsCall::Fdatasync, 2);
    for (std::size_t k = static_cast<std::size_t>(records_flush); k < os.Calls().size() && last_look == 0; ++k)
      if (os.Calls()[k] == OsCall::Fstat) last_look = static_cast<int>(k) + 1;
    ASSERT_GT(last_look, 0);
  }
  const std::vector<uint8_t> added(kPlayerRecordLength, 0x77);
  int reported = 0;
  for (int n = steps.phase_start; n <= steps.phase_end; ++n) {
    const std::string label = "lengthened before call " + std::to_string(n);
    League league;
    FaultyFiles os;
    os.BeforeNthCall(n, [&] {
      std::vector<uint8_t> longer = league.Players();
      longer.insert(longer.end(), added.begin(), added.end());
      WriteFileBytes(league.dir / "L.PYR", longer);
    });
    const League::Run run = league.Import(os);
    std::vector<uint8_t> expected = n <= last_look ? OldPlayers() : NewPlayers();
    expected.insert(expected.end(), added.begin(), added.end());
    EXPECT_EQ(league.Players(), expected) << label << ": " << run.err;
    EXPECT_FALSE(std::filesystem::exists(league.Journal())) << label;
    if (n <= last_look) {
      ++reported;
      EXPECT_EQ(run.status, 1) << label << ": " << run.err;
      EXPECT_NE(run.err.find("was lengthened by another program from " + std::to_string(OldPlayers().size()) + " to " +
                             std::to_string(OldPlayers().size() + added.size()) + " bytes"),
                std::string::npos)
          << label << ": " << run.err;
      EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << label << ": " << run.err;
      EXPECT_EQ(run.out, "") << label;
    } else {
      EXPECT_EQ(run.status, 0) << label << ": " << run.err;
    }
  }
  EXPECT_GT(reported, 0);
}

// The journal is applied but cannot be removed (a folder the user may not
// write): the message says that the old records were put back and the
// journal is left, and the league is not opened, since the journal would
// put them back again over what is saved. The next run applies it again,
// which writes what the records hold, and removes it.
TEST(ImportJournal, AnAppliedJournalThatCannotBeRemovedKeepsTheLeagueClosed) {
  League league;
  const auto length = static_cast<int64_t>(OldPlayers().size());
  const std::vector<uint8_t> journal = JournalBytes(league, "L.PYR", length);
  WriteFileBytes(league.Journal(), journal);
  ::chmod(league.Journal().c_str(), 0600);
  std::vector<uint8_t> restored = OldPlayers();
  std::fill_n(restored.begin(), kPlayerRecordLength, 0x41);
  std::fill_n(restored.begin() + 3 * kPlayerRecordLength, kPlayerRecordLength, 0x42);
  FaultyFiles os;
  os.FailNth(OsCall::Unlink, 1, EACCES);
  std::ostringstream out, err;
  EXPECT_EQ(RunCheck((league.dir / "L.LGE").string(), out, err, os), 1);
  EXPECT_NE(out.str().find("were put back from the rollback journal " + league.JournalNamed() +
                           ", but it cannot be removed (Permission denied). Remove it, or open the league again"),
            std::string::npos)
      << out.str();
  EXPECT_EQ(league.Players(), restored);
  EXPECT_EQ(ReadFileBytes(league.Journal()), journal);
  const League::Run next = league.Check();
  EXPECT_EQ(next.status, 0) << next.out;
  EXPECT_NE(next.err.find("were put back from the rollback journal"), std::string::npos) << next.err;
  EXPECT_EQ(league.Players(), restored);
  EXPECT_FALSE(std::filesystem::exists(league.Journal()));
}

// A torn journal that cannot be removed: nothing was written, and the
// league stays closed until it can be.
TEST(ImportJournal, ATornJournalThatCannotBeRemovedSaysNothingWasWritten) {
  League league;
  WriteFileBytes(league.Journal(), {'Q', 'M', 'J'});
  ::chmod(league.Journal().c_str(), 0600);
  FaultyFiles os;
  os.FailNth(OsCall::Unlink, 1, EACCES);
  std::ostringstream out, err;
  EXPECT_EQ(RunCheck((league.dir / "L.LGE").string(), out, err, os), 1);
  EXPECT_NE(out.str().find("cannot be removed (Permission denied); nothing was written"), std::string::npos)
      << out.str();
  EXPECT_EQ(league.Players(), OldPlayers());
  EXPECT_EQ(league.Check().err, "quillmoor: an import was cut off before it wrote anything; its unfinished journal "
                                "was removed (" + league.JournalNamed() + ")\n");
}

// The recovery itself with the Nth system call failing, once and from then
// on, for every N until it completes, with a whole journal and a torn one:
// whatever the faulty run did and said, a run after it ends with the
// journal's old records in place (all of them, or none for the torn one),
// the league loading and no journal left; a faulty run that said the league
// loads has already done all that.
TEST(ImportJournal, ARecoveryFailingAtAnyCallIsFinishedByTheNextRun) {
  const auto length = static_cast<int64_t>(OldPlayers().size());
  std::vector<uint8_t> restored = OldPlayers();
  std::fill_n(restored.begin(), kPlayerRecordLength, 0x41);
  std::fill_n(restored.begin() + 3 * kPlayerRecordLength, kPlayerRecordLength, 0x42);
  int runs = 0;
  for (const bool torn : {false, true}) {
    for (const int error : {EIO, ENOSPC, EACCES}) {
      for (const bool persistent : {false, true}) {
        int n = 1;
        for (; n <= kMaxN; ++n) {
          const std::string label = std::string(torn ? "torn" : "whole") + ", " + std::strerror(error) +
                                    (persistent ? " from" : " at") + " call " + std::to_string(n);
          League league;
          std::vector<uint8_t> journal = JournalBytes(league, "L.PYR", length);
          if (torn) journal.resize(30);
          WriteFileBytes(league.Journal(), journal);
          ::chmod(league.Journal().c_str(), 0600);
          const std::vector<uint8_t>& expected = torn ? OldPlayers() : restored;
          FaultyFiles os;
          os.FailEveryKindFromNth(n, error, persistent);
          std::ostringstream out, err;
          const int status = RunCheck((league.dir / "L.LGE").string(), out, err, os);
          ++runs;
          if (status == 0) {
            EXPECT_EQ(league.Players(), expected) << label;
            EXPECT_FALSE(std::filesystem::exists(league.Journal())) << label;
          } else {
            EXPECT_EQ(out.str().find("problems: 0"), std::string::npos) << label << ": " << out.str();
          }
          const League::Run next = league.Check();
          EXPECT_EQ(next.status, 0) << label << ": " << out.str() << " / " << next.out;
          EXPECT_EQ(league.Players(), expected) << label << ": " << out.str();
          EXPECT_FALSE(std::filesystem::exists(league.Journal())) << label;
          if (!os.Fired()) break;
        }
        EXPECT_LE(n, kMaxN) << "the recovery never completed";
      }
    }
  }
  std::printf("recovery fault loops: %d runs\n", runs);
}

}  // namespace
