// SPDX-License-Identifier: MIT
// The rollback journal and the names around it: one journal per player
// file whatever name reaches it (a symbolic link to it from another
// folder), what stands at the journal's name when it is no journal (a
// link, a folder, a FIFO), a journal made by someone else just before the
// import makes its own, and whose journal is trusted at all (its owner and
// who may write it).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "data/import_journal.h"
#include "data/player_file.h"
#include "program.h"
#include "support/faulty_files.h"
#include "support/held_lock.h"
#include "support/pool_players.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::FaultyFiles;
using testing_support::OsCall;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

const std::string kCsv = "record,years,last name\r\n1,5,New\r\n4,6,Sum\r\n6,7,Other\r\n";

struct Ran {
  int status = -1;
  std::string out, err;
};

// Imports folder's CSV into league.
Ran Import(const testing_support::PoolImportFolder& folder, const std::string& league,
           tk::OsFiles& os = tk::SystemFiles()) {
  CommandLine line = folder.line;
  line.league = league;
  std::ostringstream out, err;
  const int status = RunImport(line, out, err, os);
  return {status, out.str(), err.str()};
}

Ran Check(const std::string& league, tk::OsFiles& os = tk::SystemFiles()) {
  std::ostringstream out, err;
  const int status = RunCheck(league, out, err, os);
  return {status, out.str(), err.str()};
}

// The pool league (L.LGE, L.PYR) in a folder, and in another folder a
// league M.LGE whose player file M.PYR is a symbolic link to L.PYR.
struct LinkedLeague {
  testing_support::PoolImportFolder real{kCsv};
  TempDir other;
  LinkedLeague() {
    fs::copy_file(real.dir / "L.LGE", other / "M.LGE");
    fs::create_symlink(real.dir / "L.PYR", other / "M.PYR");
  }
  std::string Real() const { return (real.dir / "L.LGE").string(); }
  std::string Linked() const { return (other / "M.LGE").string(); }
  std::vector<uint8_t> Players() const { return ReadFileBytes(real.dir / "L.PYR"); }
  fs::path Journal() const { return real.dir / "L.PYR-journal"; }
  std::string JournalNamed() const { return (fs::canonical(real.dir.path()) / "L.PYR-journal").string(); }
};

const std::vector<uint8_t>& NewPlayers() {
  static const std::vector<uint8_t> bytes = [] {
    testing_support::PoolImportFolder folder(kCsv);
    EXPECT_EQ(Import(folder, folder.line.league).status, 0);
    return ReadFileBytes(folder.dir / "L.PYR");
  }();
  return bytes;
}

// Imports into league in a child process that ends (as a crash would) just
// before its second record write: one record is new, the journal keeps the
// old bytes.
void ImportCutOff(const LinkedLeague& linked, const std::string& league) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    FaultyFiles os;
    os.BeforeNth(OsCall::Pwrite, 3, [] { _exit(99); });
    Import(linked.real, league, os);
    _exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 99) << status;
}

// An import through one name cut off, then the league opened through the
// other: the journal lies beside the real file, never beside the link, so
// the other name finds it and puts the old records back before anything
// else (a check, or an import, which then writes its own records).
TEST(JournalNames, AnImportCutOffThroughOneNameIsPutBackThroughTheOther) {
  for (const bool through_link : {true, false}) {
    for (const bool then_import : {false, true}) {
      const std::string label = std::string(through_link ? "cut off through the link" : "cut off through the file") +
                                (then_import ? ", then an import" : ", then a check");
      LinkedLeague league;
      const std::vector<uint8_t> old_players = league.Players();
      ImportCutOff(league, through_link ? league.Linked() : league.Real());
      EXPECT_NE(league.Players(), old_players) << label;
      EXPECT_TRUE(fs::exists(league.Journal())) << label;
      EXPECT_FALSE(fs::exists(fs::symlink_status(league.other / "M.PYR-journal"))) << label;
      const std::string next = through_link ? league.Real() : league.Linked();
      const Ran run = then_import ? Import(league.real, next) : Check(next);
      EXPECT_EQ(run.status, 0) << label << ": " << run.out << run.err;
      EXPECT_NE(run.err.find("were put back from the rollback journal"), std::string::npos) << label << ": " << run.err;
      EXPECT_EQ(league.Players(), then_import ? NewPlayers() : old_players) << label;
      EXPECT_FALSE(fs::exists(league.Journal())) << label;
      EXPECT_EQ(Check(league.Real()).err, "") << label;
    }
  }
}

// A second name made by ln in another folder (a hard link): while an
// import through one name runs, its lock on the records refuses an import
// through the other; once it is cut off, its journal lies beside the name it
// went through, and only that name finds it (as the README says).
TEST(JournalNames, AHardLinkInAnotherFolderIsLockedOutWhileTheImportRunsAndSeesNoJournalAfter) {
  testing_support::PoolImportFolder real(kCsv);
  TempDir other;
  fs::copy_file(real.dir / "L.LGE", other / "M.LGE");
  fs::create_hard_link(real.dir / "L.PYR", other / "M.PYR");
  const std::vector<uint8_t> old_players = ReadFileBytes(real.dir / "L.PYR");
  int other_status = -1;
  std::string other_said;
  FaultyFiles os;
  os.BeforeNth(OsCall::Pwrite, 2, [&] {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const Ran run = Import(real, (other / "M.LGE").string());
      WriteFileBytes(other / "said", std::vector<uint8_t>(run.err.begin(), run.err.end()));
      _exit(run.status);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    other_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::vector<uint8_t> said = ReadFileBytes(other / "said");
    other_said.assign(said.begin(), said.end());
  });
  EXPECT_EQ(Import(real, real.line.league, os).status, 0);
  EXPECT_EQ(other_status, 1);
  EXPECT_NE(other_said.find("Another Quillmoor process is writing records"), std::string::npos) << other_said;
  EXPECT_EQ(ReadFileBytes(real.dir / "L.PYR"), NewPlayers());

  WriteFileBytes(real.dir / "L.PYR", old_players);
  const pid_t pid = ::fork();
  if (pid == 0) {
    FaultyFiles cut;
    cut.BeforeNth(OsCall::Pwrite, 3, [] { _exit(99); });
    Import(real, real.line.league, cut);
    _exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 99);
  const std::vector<uint8_t> cut_off = ReadFileBytes(real.dir / "L.PYR");
  const Ran through_other = Check((other / "M.LGE").string());
  EXPECT_EQ(through_other.status, 0);
  EXPECT_EQ(through_other.err, "");
  EXPECT_EQ(ReadFileBytes(real.dir / "L.PYR"), cut_off);
  const Ran through_import_name = Check(real.line.league);
  EXPECT_NE(through_import_name.err.find("were put back from the rollback journal"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(real.dir / "L.PYR"), old_players);
}

// What can stand at the journal's name besides a journal.
struct Obstacle {
  std::string name;
  std::string said;  // what the message calls it
  std::function<void(const fs::path& at, const fs::path& elsewhere)> make;
};

std::vector<Obstacle> Obstacles() {
  return {
      {"a dangling symbolic link", "a symbolic link to nothing (its target is missing)",
       [](const fs::path& at, const fs::path& elsewhere) { fs::create_symlink(elsewhere / "missing", at); }},
      {"a symbolic link to a file", "a symbolic link",
       [](const fs::path& at, const fs::path& elsewhere) {
         WriteFileBytes(elsewhere / "target", {'k', 'e', 'e', 'p'});
         fs::create_symlink(elsewhere / "target", at);
       }},
      {"a folder", "a folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }},
      {"a FIFO", "a FIFO (named pipe)", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
  };
}

// The call of a clean import that makes its journal, 1-based.
int JournalCreateCall() {
  testing_support::PoolImportFolder folder(kCsv);
  FaultyFiles os;
  EXPECT_EQ(Import(folder, folder.line.league, os).status, 0);
  std::size_t open = 0;
  for (std::size_t k = 0; k < os.Calls().size(); ++k)
    if (os.Calls()[k] == OsCall::Open && os.Opens()[open++].path.ends_with("-journal")) return static_cast<int>(k) + 1;
  ADD_FAILURE() << "no journal made";
  return 0;
}

// Found when the league is opened, or put there just before the import
// makes its journal: the message names what it is and says to remove it;
// nothing is written, and it is left as it was (a link's target too).
TEST(JournalNames, WhatStandsAtTheJournalsNameIsNamedAndLeftAlone) {
  const int create = JournalCreateCall();
  for (const Obstacle& obstacle : Obstacles()) {
    for (const bool at_import : {false, true}) {
      const std::string label = obstacle.name + (at_import ? ", made just before the import's journal" : ", at the open");
      LinkedLeague league;
      const std::vector<uint8_t> old_players = league.Players();
      FaultyFiles os;
      const auto make = [&] { obstacle.make(league.Journal(), league.other.path()); };
      if (at_import) os.BeforeNthCall(create, make);
      else make();
      const Ran run = at_import ? Import(league.real, league.Real(), os) : Check(league.Real(), os);
      EXPECT_EQ(run.status, 1) << label;
      const std::string message = at_import ? run.err : run.out;
      EXPECT_NE(message.find(league.JournalNamed() + " is " + obstacle.said +
                             ", where Quillmoor keeps the rollback journal of "),
                std::string::npos)
          << label << ": " << message;
      EXPECT_NE(message.find("it is no journal, and nothing was written. Remove it and try again."), std::string::npos)
          << label;
      EXPECT_EQ(league.Players(), old_players) << label;
      EXPECT_TRUE(fs::exists(fs::symlink_status(league.Journal()))) << label;
      if (fs::exists(league.other / "target")) {
        EXPECT_EQ(ReadFileBytes(league.other / "target"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'})) << label;
      }
    }
  }
}

// A journal put at the name just before the import makes its own: the
// import never truncates it, writes over it or takes it for its own; it
// says whether another import holds it or it was left by one cut off, and
// writes nothing.
TEST(JournalNames, AJournalMadeJustBeforeTheImportsOwnIsNeverTakenOver) {
  const int create = JournalCreateCall();
  for (const bool locked : {false, true}) {
    LinkedLeague league;
    const std::vector<uint8_t> old_players = league.Players();
    const std::vector<uint8_t> planted{'Q', 'M', 'J', 'R', 'N', 'L', '0', '2', 1, 2, 3};
    std::optional<testing_support::HeldLock> held;
    FaultyFiles os;
    os.BeforeNthCall(create, [&] {
      WriteFileBytes(league.Journal(), planted);
      ::chmod(league.Journal().c_str(), 0600);
      if (locked) held.emplace(league.Journal(), 1, 1);
    });
    const Ran run = Import(league.real, league.Real(), os);
    EXPECT_EQ(run.status, 1) << locked;
    EXPECT_NE(run.err.find(locked ? "Another Quillmoor process is importing into" : "that was cut off appeared while "
                                                                                     "this one was checked: nothing "
                                                                                     "was written"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(league.Players(), old_players);
    EXPECT_EQ(ReadFileBytes(league.Journal()), planted);
  }
}

// A sound journal (of an import cut off after one record) and who it seems
// to be made by: applied when its owner owns the player file or runs the
// program and nobody else may write it; refused otherwise, touching
// nothing. The owners and modes are presented through the system calls'
// seam, so no second user is needed.
TEST(JournalTrust, OnlyTheRightfulWritersJournalIsApplied) {
  constexpr uint32_t kStranger = 4242;
  struct Case {
    std::string name;
    std::optional<uint32_t> journal_owner, player_owner, user, mode;
    std::string refusal;  // empty: applied
  };
  const std::vector<Case> cases{
      {"another user's", kStranger, {}, {}, {}, "it belongs to user 4242, who neither owns the player file"},
      {"the player file owner's", kStranger, kStranger, {}, {}, ""},
      {"the running user's", kStranger, {}, kStranger, {}, ""},
      {"writable by the group", {}, {}, {}, 0620, "others than its owner may write it (its mode is 0620)"},
      {"writable by all", {}, {}, {}, 0666, "others than its owner may write it (its mode is 0666)"},
      {"readable by the group", {}, {}, {}, 0640, ""},
  };
  for (const Case& c : cases) {
    for (const bool by_import : {false, true}) {
      const std::string label = c.name + (by_import ? ", by the import" : ", by the check");
      LinkedLeague league;
      const std::vector<uint8_t> old_players = league.Players();
      ImportCutOff(league, league.Real());
      const std::vector<uint8_t> cut_off = league.Players(), journal = ReadFileBytes(league.Journal());
      FaultyFiles os;
      if (c.journal_owner) os.PresentOwner(league.JournalNamed(), *c.journal_owner);
      if (c.player_owner) {
        os.PresentOwner((league.real.dir / "L.PYR").string(), *c.player_owner);
        os.PresentOwner((fs::canonical(league.real.dir.path()) / "L.PYR").string(), *c.player_owner);
      }
      if (c.user) os.PresentUser(*c.user);
      if (c.mode) os.PresentMode(league.JournalNamed(), *c.mode);
      const Ran run = by_import ? Import(league.real, league.Real(), os) : Check(league.Real(), os);
      if (c.refusal.empty()) {
        EXPECT_EQ(run.status, 0) << label << ": " << run.out << run.err;
        EXPECT_NE(run.err.find("were put back from the rollback journal"), std::string::npos) << label;
        EXPECT_EQ(league.Players(), by_import ? NewPlayers() : old_players) << label;
        EXPECT_FALSE(fs::exists(league.Journal())) << label;
        continue;
      }
      EXPECT_EQ(run.status, 1) << label;
      const std::string message = by_import ? run.err : run.out;
      EXPECT_NE(message.find("The rollback journal " + league.JournalNamed() + " cannot be applied to"),
                std::string::npos)
          << label << ": " << message;
      EXPECT_NE(message.find(c.refusal), std::string::npos) << label << ": " << message;
      EXPECT_NE(message.find("Nothing was written."), std::string::npos) << label;
      EXPECT_EQ(league.Players(), cut_off) << label;
      EXPECT_EQ(ReadFileBytes(league.Journal()), journal) << label;
    }
  }
}

// The same with a real owner: a journal that root gives to another user
// (no such user need exist) is refused by the real system calls.
TEST(JournalTrust, AJournalOfAnotherRealUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the journal to another user";
  LinkedLeague league;
  ImportCutOff(league, league.Real());
  const std::vector<uint8_t> cut_off = league.Players(), journal = ReadFileBytes(league.Journal());
  ASSERT_EQ(::chown(league.Journal().c_str(), 4242, 4242), 0);
  const Ran run = Check(league.Linked());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("it belongs to user 4242, who neither owns the player file (user 0) nor runs this "
                         "Quillmoor (user 0), so it may not be trusted"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(league.Players(), cut_off);
  EXPECT_EQ(ReadFileBytes(league.Journal()), journal);
}

// The journal an import makes may be read and written by its owner only.
TEST(JournalTrust, TheImportMakesItsJournalForItsOwnerOnly) {
  LinkedLeague league;
  const mode_t umask_before = ::umask(0);
  ImportCutOff(league, league.Real());
  ::umask(umask_before);
  struct stat st {};
  ASSERT_EQ(::stat(league.Journal().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600U);
}

}  // namespace
