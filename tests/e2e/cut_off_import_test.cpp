// SPDX-License-Identifier: MIT
// End to end: the editor, in a real terminal, opening a league whose
// player file is a symbolic link into another folder, after an import was
// cut off there. A journal torn before any record was written is found
// beside the real file, removed and said so in a box, and the league opens;
// a journal of another user is refused in a box, the league is not opened,
// and nothing changes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/import_journal.h"
#include "data/player_file.h"
#include "program_in_tmux.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::TmuxSession;
using testing_support::WriteFileBytes;

class CutOffImport : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir / "real");
    fs::create_directory(dir / "linked");
    ASSERT_TRUE(e2e::WriteDemoLeague(dir / "real"));
    fs::copy_file(dir / "real" / "DEMO.LGE", dir / "linked" / "MINE.LGE");
    fs::create_symlink(dir / "real" / "DEMO.PYR", dir / "linked" / "MINE.PYR");
    players = ReadFileBytes(dir / "real" / "DEMO.PYR");
    // The journal an import of record 1 writes: its old bytes are the ones
    // the file holds.
    const std::vector<uint8_t> first(players.begin(), players.begin() + kPlayerRecordLength);
    const std::vector<tk::RecordChange> changes{{1, first, first}};
    tk::FileStat identity;
    ASSERT_EQ(tk::SystemFiles().stat((dir / "real" / "DEMO.PYR").string(), identity), 0);
    {
      ImportJournal writer(tk::SystemFiles());
      ASSERT_EQ(writer.write((dir / "real" / "DEMO.PYR").string(), identity, static_cast<int64_t>(players.size()),
                             changes),
                "");
    }
    journal = ReadFileBytes(Journal());
  }
  fs::path Journal() const { return dir / "real" / "DEMO.PYR-journal"; }
  TmuxSession::Program Program() const { return e2e::QuillmoorIn(dir.path(), "tmux-256color", {}, {"linked/MINE.LGE"}); }

  TempDir dir;
  std::vector<uint8_t> players, journal;
};

TEST_F(CutOffImport, ATornJournalBesideTheRealFileIsRemovedWithANoteAndTheLeagueOpens) {
  WriteFileBytes(Journal(), std::vector<uint8_t>(journal.begin(), journal.begin() + 30));
  ::chmod(Journal().c_str(), 0600);
  TmuxSession tmux(Program());
  ASSERT_TRUE(tmux.wait_for_text("before it wrote anything"));
  EXPECT_FALSE(tmux.shows("Save Player"));
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for_text("Save Player"));
  EXPECT_FALSE(fs::exists(Journal()));
  tmux.send_keys({"M-x"});
  EXPECT_EQ(tmux.wait_for_exit(), 0);
  EXPECT_EQ(ReadFileBytes(dir / "real" / "DEMO.PYR"), players);
}

TEST_F(CutOffImport, AJournalOfAnotherUserIsRefusedAndTheLeagueIsNotOpened) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the journal to another user";
  ASSERT_EQ(::chown(Journal().c_str(), 4242, 4242), 0);
  TmuxSession tmux(Program());
  ASSERT_TRUE(tmux.wait_for_text("4242"));  // where the message wraps depends on the path
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for_text("Select League File"));
  EXPECT_FALSE(tmux.shows("Save Player"));
  tmux.send_keys({"Escape"});
  EXPECT_EQ(tmux.wait_for_exit(), 0);
  EXPECT_EQ(ReadFileBytes(dir / "real" / "DEMO.PYR"), players);
  EXPECT_EQ(ReadFileBytes(Journal()), journal);
}

}  // namespace
