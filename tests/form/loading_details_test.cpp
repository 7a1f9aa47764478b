// SPDX-License-Identifier: MIT
// Details of choosing and loading a league that a slip could break
// unnoticed: the dialog's directory line with single separators, the roster
// pass moving its gauge team by team, the league file opened without write
// access, and each file read once per open while a save still reads its
// record afresh.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editor/ed_draft.h"
#include "editor/players.h"
#include "editor/plswait.h"
#include "support/faulty_files.h"
#include "support/league_fixture.h"
#include "support/program_script.h"
#include "support/scripted_run.h"
#include "support/temp_dir.h"
#include "toolkit/forms/session.h"

namespace {

using testing_support::ScopedCurrentDir;
using testing_support::TempDir;
using testing_support::WriteFileBytes;
using tk::Key;

// Find's result is dereferenced unchecked, so this may be called only while the FileOpen dialog is
// up, as it is inside the script callback below.
std::string DirectoryLine() { return tk::Session::Current().Find("FileOpen")->control("DirLabel").Caption(); }

TEST(LoadingDetails, TheDialogsDirectoryLineJoinsFoldersWithSingleSeparators) {
  TempDir dir;
  std::filesystem::create_directories(dir / "a" / "b");
  ScopedCurrentDir here(dir.path());
  tk::ScriptedTerminal term;
  testing_support::DismissOpeningWindow(term);
  std::vector<std::string> lines;
  int step = 0;
  // The callback runs each time the queued keys are used up. It notes the line first and queues
  // the next entry afterwards, so lines holds the starting folder and then the result of each of
  // the three entries.
  term.on_script_end([&](tk::ScriptedTerminal& t) {
    lines.push_back(DirectoryLine());
    switch (step++) {
      case 0: testing_support::EnterInNameBox(t, "a"); break;
      // The trailing slash must not reach the caption, which is expected to end in /a/b. Entering
      // the root alone, next, must still leave its one slash.
      case 1: testing_support::EnterInNameBox(t, "b/"); break;
      case 2: testing_support::EnterInNameBox(t, "/"); break;
      default: t.key(Key::Escape);
    }
  });
  testing_support::RunProgramScripted(term);
  const std::string root = dir.path().string();
  // The 4 is the length of "/a/b", the longest suffix added to root below.
  ASSERT_LT(root.size() + 4, 47u) << "the temporary folder's name is too long for the line";
  EXPECT_EQ(lines, (std::vector<std::string>{"Directory: " + root, "Directory: " + root + "/a",
                                             "Directory: " + root + "/a/b", "Directory: /"}));
}

TEST(LoadingDetails, TheRosterPassMovesItsGaugeTeamByTeam) {
  TempDir dir;
  std::vector<testing_support::PlacedTeam> teams;
  // Teams start at bytes 0, 300 and 600 and share one roster. Its 45 slots hold ids 100 to 144,
  // which are records 1 to 45, so 60 players are enough.
  for (int16_t t = 0; t < 3; ++t) teams.push_back({300 * t, testing_support::ConsecutiveRoster(100)});
  WriteFileBytes(dir / "L.LGE", testing_support::LeagueBytes(1000, teams));
  WriteFileBytes(dir / "L.PYR", testing_support::PlayerFileBytes(std::vector<testing_support::PlayerFields>(60)));
  tk::ScriptedTerminal term;
  std::vector<int16_t> values;
  int16_t max = 0;
  const auto outcome = testing_support::RunScripted(term, [&] {
    ASSERT_TRUE(OpenLeagueFiles((dir / "L.LGE").string()));
    auto& gauge = Plswait().get<tk::MhGauge>("GAGE");
    // The other passes move the same gauge, so the caption picks out the roster pass. Repeated
    // values are merged.
    gauge.on_change = [&] {
      if (Plswait().Caption() != "Processing Rosters") return;
      max = gauge.Max();
      if (values.empty() || values.back() != gauge.Value()) values.push_back(gauge.Value());
    };
    LoadTeams();
    FindRookies();
    FindFreeAgents();
  });
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(max, 3);
  ASSERT_GE(values.size(), 3u);
  // Only the last three values are compared, because the pass may first report a value left by the
  // pass before it. The size check above keeps end() - 3 inside the vector.
  EXPECT_EQ(std::vector<int16_t>(values.end() - 3, values.end()), (std::vector<int16_t>{1, 2, 3}));
}

TEST(LoadingDetails, TheLeagueIsOpenedWithoutWriteAccessAndThePlayerFileForWriting) {
  TempDir dir;
  WriteFileBytes(dir / "LEAGUE.LGE", testing_support::LeagueBytes(400, {{0, testing_support::RosterOf(1)}}, 'x'));
  WriteFileBytes(dir / "LEAGUE.PYR", std::vector<uint8_t>(51, 0));
  ScopedCurrentDir here(dir.path());
  testing_support::FaultyFiles os;
  tk::ScriptedTerminal term;
  testing_support::OpenLeague(term, "LEAGUE.LGE");
  term.on_script_end([](tk::ScriptedTerminal& t) { t.alt('x'); });
  EXPECT_EQ(testing_support::RunProgramScripted(term, os).status, 0);
  int league_opens = 0, player_opens = 0;
  for (const auto& open : os.Opens()) {
    const std::string name = std::filesystem::path(open.path).filename().string();
    if (name == "LEAGUE.LGE") {
      ++league_opens;
      EXPECT_EQ(open.flags & O_ACCMODE, O_RDONLY) << open.path;
    } else if (name == "LEAGUE.PYR") {
      ++player_opens;
      EXPECT_EQ(open.flags & O_ACCMODE, O_RDWR) << open.path;
    }
  }
  EXPECT_EQ(league_opens, 1);
  EXPECT_EQ(player_opens, 1);
}

// The real calls, with every positioned read noted: the file, where and how
// much.
class ReadLog final : public tk::OsFiles {
 public:
  struct Read {
    std::string file;  // the name alone
    int64_t offset;
    size_t count;
  };
  std::vector<Read> reads;

  int open(const std::string& path, int flags) override {
    const int fd = os_.open(path, flags);
    if (fd >= 0) names_[fd] = std::filesystem::path(path).filename().string();
    return fd;
  }
  ssize_t pread(int fd, std::span<uint8_t> buffer, int64_t offset) override {
    reads.push_back({names_[fd], offset, buffer.size()});
    if (before_read) before_read(reads.back());
    return os_.pread(fd, buffer, offset);
  }
  ssize_t pwrite(int fd, std::span<const uint8_t> bytes, int64_t offset) override {
    writes_at.push_back(reads.size());
    return os_.pwrite(fd, bytes, offset);
  }
  int fdatasync(int fd) override { return os_.fdatasync(fd); }
  int fstat(int fd, tk::FileStat& out) override { return os_.fstat(fd, out); }
  int stat(const std::string& path, tk::FileStat& out) override { return os_.stat(path, out); }
  int lstat(const std::string& path, tk::FileStat& out) override { return os_.lstat(path, out); }
  int create_new(const std::string& path, uint32_t mode) override { return os_.create_new(path, mode); }
  int real_path(const std::string& path, std::string& out) override { return os_.real_path(path, out); }
  uint32_t user() override { return os_.user(); }
  int close(int fd) override { return os_.close(fd); }
  int clear_nonblocking(int fd) override { return os_.clear_nonblocking(fd); }
  int write_lock(int fd, int64_t offset, int64_t length) override { return os_.write_lock(fd, offset, length); }
  int unlock(int fd, int64_t offset, int64_t length) override { return os_.unlock(fd, offset, length); }
  int unlink(const std::string& path) override { return os_.unlink(path); }
  int sync_directory(const std::string& path) override { return os_.sync_directory(path); }
  int list_directory(const std::string& path, std::vector<std::string>& names) override {
    return os_.list_directory(path, names);
  }
  int list_directory_entries(const std::string& path, tk::DirectoryListing& entries) override {
    return os_.list_directory_entries(path, entries);
  }
  // For each write, how many reads came before it.
  std::vector<size_t> writes_at;
  std::function<void(const Read&)> before_read;

 private:
  tk::OsFiles& os_ = tk::SystemFiles();
  std::map<int, std::string> names_;
};

// How many times each byte of a file of length bytes was read by reads
// [from, to): the largest and the smallest count.
std::pair<int, int> TimesRead(const ReadLog& log, const std::string& file, size_t length, size_t from, size_t to) {
  std::vector<int> times(length, 0);
  for (size_t k = from; k < to; ++k) {
    const ReadLog::Read& r = log.reads[k];
    if (r.file != file) continue;
    for (size_t i = static_cast<size_t>(r.offset); i < std::min(length, static_cast<size_t>(r.offset) + r.count); ++i)
      ++times[i];
  }
  const auto [low, high] = std::minmax_element(times.begin(), times.end());
  return {*high, *low};
}

// A league of four scan pieces whose rosters lie across a piece's end, and a
// player file of three read-ahead blocks: opening it reads every byte of
// each file once, the rosters and the pools come out as the files say, and
// a save still reads the record from the disk just before writing it.
TEST(LoadingDetails, TheOpenReadsEachFileOnceAndASaveReadsItsRecordAfresh) {
  TempDir dir;
  constexpr size_t kLeagueLength = 200000;
  constexpr int kRecords = 3000;
  // The first roster runs across the end of the first 64 KiB piece, the
  // second across the end of the second.
  const std::vector<testing_support::PlacedTeam> teams{{65536 - 200, testing_support::ConsecutiveRoster(100)},
                                                       {2 * 65536 - 3 - 170, testing_support::ConsecutiveRoster(145)}};
  const auto league = testing_support::LeagueBytes(kLeagueLength, teams);
  std::vector<testing_support::PlayerFields> players(kRecords);
  for (const int r : {3, 50, 2999}) players[static_cast<size_t>(r - 1)].years = 0;
  players[2].last = "Abel";
  const auto player_bytes = testing_support::PlayerFileBytes(players);
  WriteFileBytes(dir / "LEAGUE.LGE", league);
  WriteFileBytes(dir / "LEAGUE.PYR", player_bytes);
  ScopedCurrentDir here(dir.path());
  ReadLog log;
  tk::ScriptedTerminal term;
  testing_support::OpenLeague(term, "LEAGUE.LGE");
  size_t reads_at_open = 0;
  std::vector<int16_t> rookies, free_agents;
  std::string first_shown;
  int step = 0;
  term.on_script_end(testing_support::Bounded([&](tk::ScriptedTerminal& t) {
    if (step++ == 0) {
      reads_at_open = log.reads.size();
      rookies = RookieRecs;
      free_agents = FreeAgentRecs;
      first_shown = Players().control("Text1", 0).Text();
      t.click(40, 2).key(Key::End).type("z").key(Key::F2);
    } else {
      t.alt('x');
    }
  }));
  EXPECT_EQ(testing_support::RunProgramScripted(term, log).status, 0);
  EXPECT_EQ(TimesRead(log, "LEAGUE.LGE", league.size(), 0, reads_at_open), std::make_pair(1, 1));
  EXPECT_EQ(TimesRead(log, "LEAGUE.PYR", player_bytes.size(), 0, reads_at_open), std::make_pair(1, 1));
  EXPECT_EQ(rookies, (std::vector<int16_t>{3, 50, 2999}));
  // The two rosters name records 1 to 90.
  ASSERT_FALSE(free_agents.empty());
  EXPECT_EQ(free_agents.front(), 91);
  EXPECT_EQ(free_agents.size(), static_cast<size_t>(kRecords - 90 - 1));
  EXPECT_EQ(first_shown, "Abel");
  // The save: the record read afresh, alone, before the write.
  ASSERT_EQ(log.writes_at.size(), 1u);
  const size_t before_write = log.writes_at[0];
  ASSERT_GT(before_write, reads_at_open);
  const ReadLog::Read& fresh = log.reads[before_write - 1];
  EXPECT_EQ(fresh.file, "LEAGUE.PYR");
  EXPECT_EQ(fresh.offset, 2 * kPlayerRecordLength);
  EXPECT_EQ(fresh.count, static_cast<size_t>(kPlayerRecordLength));
}

// The first pass's title is on the screen before the league's first read
// (on a slow disk that read is what the user waits for), and its gauge
// moves from piece to piece as the scan goes, not run to its end before it.
TEST(LoadingDetails, TheFirstPassIsShownBeforeTheLeagueIsReadAndItsGaugeFollowsTheScan) {
  TempDir dir;
  WriteFileBytes(dir / "L.LGE", testing_support::LeagueBytes(200000, {{0, testing_support::ConsecutiveRoster(100)}}));
  WriteFileBytes(dir / "L.PYR", testing_support::PlayerFileBytes(std::vector<testing_support::PlayerFields>(60)));
  ReadLog log;
  tk::ScriptedTerminal term;
  struct AtRead {
    std::string title_row;
    int16_t gauge;
  };
  std::vector<AtRead> at_league_reads;
  const auto outcome = testing_support::RunScripted(
      term,
      [&] {
        ASSERT_TRUE(OpenLeagueFiles((dir / "L.LGE").string()));
        log.before_read = [&](const ReadLog::Read& read) {
          if (read.file != "L.LGE" || term.screens().empty()) return;
          at_league_reads.push_back({term.row_text(8), Plswait().get<tk::MhGauge>("GAGE").Value()});
        };
        LoadTeams();
        log.before_read = nullptr;
        FindRookies();
        FindFreeAgents();
      },
      log);
  EXPECT_EQ(outcome.status, 0);
  ASSERT_EQ(at_league_reads.size(), 4u);
  for (const AtRead& at : at_league_reads) EXPECT_NE(at.title_row.find("Loading Teams"), std::string::npos) << at.title_row;
  EXPECT_EQ(at_league_reads[0].gauge, 1) << "the gauge at its Min before the first read";
  for (size_t k = 1; k < at_league_reads.size(); ++k) {
    EXPECT_GT(at_league_reads[k].gauge, at_league_reads[k - 1].gauge);
    EXPECT_LT(at_league_reads[k].gauge, 2000);
  }
}

}  // namespace
