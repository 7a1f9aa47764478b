// SPDX-License-Identifier: MIT
// End to end where a real system is needed: a save on a full file system
// whose write stops half-way leaves the record as it was, and a read error
// in a folder whose name is a terminal title sequence is reported with the
// name as glyphs, the terminal's title unchanged.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_in_tmux.h"
#include "support/league_fixture.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::TmuxSession;
using testing_support::WriteFileBytes;

constexpr int kRecord = 51;

TmuxSession::Program ProgramIn(const std::filesystem::path& folder) { return e2e::QuillmoorIn(folder, "xterm-256color"); }

// A small tmpfs, unmounted at the end; mounted() is false where mounting is
// not permitted.
class SmallTmpfs {
 public:
  SmallTmpfs() {
    std::filesystem::create_directory(mount_point_);
    mounted_ = ::mount("tmpfs", mount_point_.c_str(), "tmpfs", 0, "size=128k") == 0;
    error_ = errno;
  }
  ~SmallTmpfs() {
    if (mounted_) ::umount2(mount_point_.c_str(), MNT_DETACH);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;
  bool mounted() const { return mounted_; }
  int error() const { return error_; }
  const std::filesystem::path& path() const { return mount_point_; }

 private:
  TempDir parent_;
  std::filesystem::path mount_point_ = parent_ / "disk";
  bool mounted_ = false;
  int error_ = 0;
};

// Writes blocks to a filler file until the file system refuses more.
void FillUp(const std::filesystem::path& file) {
  std::ofstream out(file, std::ios::binary);
  const std::vector<char> block(4096, 'f');
  while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) out.flush();
}

TEST(HostileDisk, ASaveOnAFullDiskThatStopsHalfWayLeavesTheRecordAsItWas) {
  SmallTmpfs disk;
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(disk.error());
  const long page = ::sysconf(_SC_PAGESIZE);
  // Record 81 straddles the first page boundary (4080..4130 with 4 KiB
  // pages): its first bytes lie in the written first page, the rest in a
  // hole. Records 1 to 80 are veterans, so he heads the rookie list.
  ASSERT_EQ(page, 4096) << "the record layout below assumes 4 KiB pages";
  std::vector<testing_support::PlayerFields> veterans(80);
  std::vector<uint8_t> players = testing_support::PlayerFileBytes(veterans);
  players.resize(static_cast<size_t>(page), 0);
  WriteFileBytes(disk.path() / "FULL.PYR", players);
  ASSERT_EQ(::truncate((disk.path() / "FULL.PYR").c_str(), 100 * kRecord), 0);
  // One team, whose roster names the last record, a rookie (a hole of zero
  // bytes) like every record after 80.
  WriteFileBytes(disk.path() / "FULL.LGE", testing_support::LeagueBytes(400, {{0, testing_support::RosterOf(100)}}, 'x'));
  FillUp(disk.path() / "FILLER");
  const auto before = ReadFileBytes(disk.path() / "FULL.PYR");

  TmuxSession tmux(ProgramIn(disk.path()));
  ASSERT_TRUE(testing_support::OpenLeagueByName(tmux, "FULL.LGE"));
  ASSERT_TRUE(tmux.wait_for_text("Save Player"));
  tmux.send_keys({"Tab"});  // into the last name box
  tmux.send_bytes("Abel");
  tmux.send_keys({"M-s"});
  // The message wraps in its box: its parts are looked for one by one.
  const bool told = tmux.wait_for_text("Its old bytes were put back") && tmux.shows("No space") &&
                    tmux.shows("unchanged") && tmux.shows("FULL.PYR");
  std::string screen;
  for (const std::string& row : tmux.rows()) screen += row + "\n";
  EXPECT_TRUE(told) << screen;
  tmux.send_keys({"Enter"});
  EXPECT_TRUE(tmux.wait_for_text("Abel")) << "the edit stays in the window (the list shows the file: no name)";
  e2e::LeaveDroppingChanges(tmux);
  EXPECT_EQ(tmux.wait_for_exit(), 0);
  EXPECT_EQ(ReadFileBytes(disk.path() / "FULL.PYR"), before);
}

TEST(HostileDisk, AReadErrorInAFolderNamedWithATitleSequenceIsShownAsGlyphs) {
  // Reading the loopback interface's speed fails on Linux (it has none):
  // a league linked to it gives a real read error.
  const std::filesystem::path failing = "/sys/class/net/lo/speed";
  {
    std::ifstream probe(failing);
    std::string text;
    if (!probe || std::getline(probe, text)) GTEST_SKIP() << failing << " reads without an error here";
  }
  TempDir dir;
  const auto folder = dir / "\x1b]0;owned\x07";
  std::filesystem::create_directory(folder);
  std::filesystem::create_symlink(failing, folder / "LEAGUE.LGE");
  WriteFileBytes(folder / "LEAGUE.PYR", std::vector<uint8_t>(kRecord, 0));

  TmuxSession tmux(ProgramIn(folder));
  const std::string title_before = tmux.pane_title();
  ASSERT_TRUE(testing_support::OpenLeagueByName(tmux, "LEAGUE.LGE"));
  ASSERT_TRUE(tmux.wait_for_text("Press any key to return to system"));
  EXPECT_TRUE(tmux.shows("Device I/O error in module"));
  EXPECT_TRUE(tmux.shows("←]0;owned•/LEAGUE.LGE at byte 1"));
  EXPECT_EQ(tmux.pane_title(), title_before);
  EXPECT_NE(tmux.pane_title(), "owned");
  tmux.send_keys({"Enter"});
  EXPECT_EQ(tmux.wait_for_exit(), 255);
}

}  // namespace
