// SPDX-License-Identifier: MIT
// End to end: a league named on the command line, in a real terminal. The
// demo league opens straight into the editor; a league without its player
// file shows why, then the file dialog in that league's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_in_tmux.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::TmuxSession;
using testing_support::WriteFileBytes;

class NamedLeague : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir / "seasons");
    ASSERT_TRUE(e2e::WriteDemoLeague(dir / "seasons"));
  }

  TmuxSession::Program Program(const std::string& league) const {
    return e2e::QuillmoorIn(dir.path(), "tmux-256color", {}, {league});
  }

  TempDir dir;
};

TEST_F(NamedLeague, OpensStraightIntoTheEditor) {
  const auto players = ReadFileBytes(dir / "seasons" / "DEMO.PYR");
  TmuxSession tmux(Program("seasons/demo.lge"));
  ASSERT_TRUE(tmux.wait_for_text("Save Player"));
  EXPECT_TRUE(tmux.shows("Rookies"));
  EXPECT_FALSE(tmux.shows("Select League File"));
  tmux.send_keys({"M-x"});
  EXPECT_EQ(tmux.wait_for_exit(), 0);
  EXPECT_EQ(ReadFileBytes(dir / "seasons" / "DEMO.PYR"), players);
}

TEST_F(NamedLeague, RefusedOneShowsItsMessageThenTheDialogInItsFolder) {
  WriteFileBytes(dir / "seasons" / "LONE.LGE", std::vector<uint8_t>(300, 'x'));
  const std::string folder = std::filesystem::canonical(dir / "seasons").string();
  TmuxSession tmux(Program("seasons/LONE.LGE"));
  ASSERT_TRUE(tmux.wait_for_text("has no player file LONE.PYR"));
  EXPECT_FALSE(tmux.shows("Select League File"));
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for_text("Select League File"));
  EXPECT_TRUE(tmux.wait_for_text("Directory: " + folder));
  EXPECT_TRUE(tmux.shows("DEMO.LGE"));  // the folder's own leagues are listed
  tmux.send_keys({"Escape"});
  EXPECT_EQ(tmux.wait_for_exit(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "seasons" / "LONE.PYR"));
}

}  // namespace
