// SPDX-License-Identifier: MIT
// A second, real user in a folder everyone may write (mode 1777), where he
// may not write the league's player file: his import through the real
// binary is refused before any journal is made, and a journal he puts
// beside the player file, with a correct checksum and the file's own device
// and inode, is refused when the owner opens the league, and applied never.
// And a league two users may write: each one's journal is applied by him.
// Needs root (to run as another user through setpriv); skipped otherwise.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/import_journal.h"
#include "data/player_file.h"
#include "support/pool_players.h"
#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::RunProcess;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

constexpr const char* kSetpriv = "/usr/bin/setpriv";
constexpr const char* kStranger = "4242";

std::vector<std::string> AsStranger(std::vector<std::string> argv) {
  argv.insert(argv.begin(), {kSetpriv, std::string("--reuid=") + kStranger, std::string("--regid=") + kStranger,
                             "--clear-groups"});
  return argv;
}

// A folder everyone may write (mode 1777) inside top, which others may only
// pass through, holding the league MYLG.LGE with its player file.
fs::path SharedLeagueFolder(const TempDir& top) {
  fs::permissions(top.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const fs::path shared = top / "shared";
  fs::create_directory(shared);
  ::chmod(shared.c_str(), 01777);
  WriteFileBytes(shared / "MYLG.LGE", testing_support::LeagueBytes(400, {{0, testing_support::PoolRoster()}}));
  WriteFileBytes(shared / "MYLG.PYR", testing_support::PoolPlayerFileBytes());
  return shared;
}

TEST(JournalOfAnotherUser, IsNeverMadeForHimNorAppliedForTheOwner) {
  if (::geteuid() != 0 || !fs::exists(kSetpriv)) GTEST_SKIP() << "needs root and setpriv, to run as a second user";
  TempDir top;
  const fs::path shared = SharedLeagueFolder(top);
  const std::string csv = "record,years\r\n1,9\r\n";
  WriteFileBytes(shared / "in.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
  for (const char* name : {"MYLG.LGE", "MYLG.PYR", "in.csv"}) ::chmod((shared / name).c_str(), 0644);
  const std::vector<uint8_t> players = ReadFileBytes(shared / "MYLG.PYR");

  // His import: the player file is read-only to him.
  const auto his_import = RunProcess(AsStranger({QUILLMOOR_BINARY, "--import", "in.csv", "MYLG.LGE"}), shared);
  EXPECT_EQ(his_import.status, 1) << his_import.err;
  EXPECT_NE(his_import.err.find("is read-only: nothing was written"), std::string::npos) << his_import.err;
  EXPECT_FALSE(fs::exists(fs::symlink_status(shared / "MYLG.PYR-journal")));

  // His forged journal: what an import of record 1 cut off would leave,
  // naming the file's own device and inode, with old bytes of his choosing.
  const std::vector<uint8_t> forged_record(kPlayerRecordLength, 0x41);
  {
    tk::FileStat identity;
    ASSERT_EQ(tk::SystemFiles().stat((shared / "MYLG.PYR").string(), identity), 0);
    ImportJournal writer(tk::SystemFiles());
    const std::vector<tk::RecordChange> changes{{1, forged_record, forged_record}};
    ASSERT_EQ(writer.write((shared / "MYLG.PYR").string(), identity, static_cast<int64_t>(players.size()), changes), "");
  }
  fs::rename(shared / "MYLG.PYR-journal", shared / "forged");
  ::chmod((shared / "forged").c_str(), 0644);
  const auto planted = RunProcess(AsStranger({"/bin/cp", "forged", "MYLG.PYR-journal"}), shared);
  ASSERT_EQ(planted.status, 0) << planted.err;
  const std::vector<uint8_t> journal = ReadFileBytes(shared / "MYLG.PYR-journal");

  for (const std::vector<std::string>& run : std::vector<std::vector<std::string>>{
           {QUILLMOOR_BINARY, "--check", "MYLG.LGE"}, {QUILLMOOR_BINARY, "--import", "in.csv", "MYLG.LGE"}}) {
    const auto owner = RunProcess(run, shared);
    EXPECT_EQ(owner.status, 1) << run[1];
    EXPECT_NE((owner.out + owner.err).find("it belongs to user 4242, who neither owns the player file (user 0) nor "
                                           "runs this Quillmoor (user 0), so it may not be trusted"),
              std::string::npos)
        << run[1] << ": " << owner.out << owner.err;
    EXPECT_EQ(ReadFileBytes(shared / "MYLG.PYR"), players) << run[1];
    EXPECT_EQ(ReadFileBytes(shared / "MYLG.PYR-journal"), journal) << run[1];
  }
}

// A league that two users may write (the player file of mode 0666 in a
// folder of mode 1777): the journal of one user's cut-off import may be
// read and written by him only. The other is told whose it is and that
// that user opening the league puts the records back, which it then does.
TEST(JournalOfAnotherUser, OfAUserWhoMayWriteTheFileIsLeftForHimAndAppliedByHim) {
  if (::geteuid() != 0 || !fs::exists(kSetpriv)) GTEST_SKIP() << "needs root and setpriv, to run as a second user";
  for (const bool by_owner : {true, false}) {
    TempDir top;
    const fs::path shared = SharedLeagueFolder(top);
    ::chmod((shared / "MYLG.LGE").c_str(), 0644);
    ::chmod((shared / "MYLG.PYR").c_str(), 0666);
    const std::vector<uint8_t> players = ReadFileBytes(shared / "MYLG.PYR");
    // The cut-off import's journal, made by the file's owner (root) or by the
    // other user: record 1 had other old bytes.
    const std::vector<uint8_t> old_record(kPlayerRecordLength, 0x41);
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (!by_owner && (::setgid(4242) != 0 || ::setuid(4242) != 0)) _exit(2);
      tk::FileStat identity;
      if (tk::SystemFiles().stat((shared / "MYLG.PYR").string(), identity) != 0) _exit(3);
      ImportJournal writer(tk::SystemFiles());
      const std::vector<tk::RecordChange> changes{{1, old_record, old_record}};
      _exit(writer.write((shared / "MYLG.PYR").string(), identity, static_cast<int64_t>(players.size()), changes)
                    .empty()
                ? 0
                : 4);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::vector<uint8_t> journal = ReadFileBytes(shared / "MYLG.PYR-journal");

    const std::vector<std::string> check{QUILLMOOR_BINARY, "--check", "MYLG.LGE"};
    const auto other = RunProcess(by_owner ? AsStranger(check) : check, shared);
    EXPECT_EQ(other.status, 1) << by_owner;
    EXPECT_NE(other.out.find(by_owner ? "may be read and written by its owner only, user 0: nothing was written. Let "
                                        "that user open the league, which puts the old records back first."
                                      : "it belongs to user 4242, who neither owns the player file (user 0) nor "
                                        "runs this Quillmoor (user 0), so it may not be trusted (if that user "
                                        "imported into this league, that user opening it puts the old records back)"),
              std::string::npos)
        << by_owner << ": " << other.out;
    EXPECT_EQ(ReadFileBytes(shared / "MYLG.PYR"), players) << by_owner;
    EXPECT_EQ(ReadFileBytes(shared / "MYLG.PYR-journal"), journal) << by_owner;

    const auto maker = RunProcess(by_owner ? check : AsStranger(check), shared);
    EXPECT_EQ(maker.status, 0) << by_owner << ": " << maker.out << maker.err;
    EXPECT_NE(maker.err.find("were put back from the rollback journal"), std::string::npos) << by_owner << ": " << maker.err;
    std::vector<uint8_t> restored = players;
    std::copy(old_record.begin(), old_record.end(), restored.begin());
    EXPECT_EQ(ReadFileBytes(shared / "MYLG.PYR"), restored) << by_owner;
    EXPECT_FALSE(fs::exists(shared / "MYLG.PYR-journal")) << by_owner;
  }
}

}  // namespace
