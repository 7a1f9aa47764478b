// SPDX-License-Identifier: MIT
// End to end on the demo league: the built program in a real terminal opens
// the league through its dialog, F1 shows the keys there and in the editor,
// and an edited rookie is saved into exactly his record's bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "program_in_tmux.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::TmuxSession;

constexpr int kRecord = 51;

class DemoLeague : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(e2e::WriteDemoLeague(dir.path()));
    original = ReadFileBytes(dir / "DEMO.PYR");
    league = ReadFileBytes(dir / "DEMO.LGE");
  }

  TmuxSession::Program Program(const std::string& term) const { return e2e::QuillmoorIn(dir.path(), term); }

  // Dismisses the opening window and opens DEMO.LGE by typing its name.
  static void OpenDemo(TmuxSession& tmux) {
    ASSERT_TRUE(testing_support::OpenLeagueByName(tmux, "demo.lge"));
    ASSERT_TRUE(tmux.wait_for_text("Quillmoor v1.0"));
  }

  // The record numbers of the rookies, as the editor lists them.
  std::vector<int> Rookies() const {
    std::vector<int> rookies;
    for (size_t r = 0; (r + 1) * kRecord <= original.size(); ++r)
      if (original[r * kRecord + 22] == 0) rookies.push_back(static_cast<int>(r + 1));
    return rookies;
  }

  TempDir dir;
  std::vector<uint8_t> original;
  std::vector<uint8_t> league;
};

TEST_F(DemoLeague, TypedLeagueNameOpensTheEditorAndExitEndsNormally) {
  TmuxSession tmux(Program("xterm-256color"));
  OpenDemo(tmux);
  EXPECT_TRUE(tmux.wait_for_text("Rookies"));
  EXPECT_TRUE(tmux.wait_for_text("Save Player"));
  tmux.send_keys({"M-x"});
  EXPECT_EQ(tmux.wait_for_exit(), 0);
  EXPECT_EQ(ReadFileBytes(dir / "DEMO.PYR"), original);
  EXPECT_EQ(ReadFileBytes(dir / "DEMO.LGE"), league);
}

// F1 as real terminals send it shows the keys of the window in front, the
// file dialog's and then the editor's; Esc, Enter and F1 close them, and
// nothing is written.
TEST_F(DemoLeague, FOneShowsTheKeysOfTheDialogAndOfTheEditor) {
  for (const char* term : {"xterm-256color", "tmux-256color"}) {
    SCOPED_TRACE(term);
    TmuxSession tmux(Program(term));
    ASSERT_TRUE(tmux.wait_for_text("Ok"));
    tmux.send_keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for_text("Select League File"));
    tmux.send_keys({"F1"});
    ASSERT_TRUE(tmux.wait_for_text("Keys of the file dialog"));
    EXPECT_TRUE(tmux.shows("cancel: close the dialog, opening nothing"));
    tmux.send_keys({"Escape"});
    ASSERT_TRUE(TmuxSession::wait_until([&] { return !tmux.shows("Keys of the file dialog"); }));
    EXPECT_TRUE(tmux.shows("Select League File")) << "Esc closed the help, not the dialog";

    tmux.send_keys({"End", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
    tmux.send_bytes("demo.lge");
    tmux.send_keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for_text("Quillmoor v1.0"));
    for (const char* closing : {"Enter", "F1"}) {
      tmux.send_keys({"F1"});
      ASSERT_TRUE(tmux.wait_for_text("Keys of the editor")) << closing;
      EXPECT_TRUE(tmux.shows("Esc, then S or X"));
      tmux.send_keys({closing});
      ASSERT_TRUE(TmuxSession::wait_until([&] { return !tmux.shows("Keys of the editor"); })) << closing;
    }
    EXPECT_TRUE(tmux.shows("Save Player"));
    tmux.send_keys({"F10"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
  }
  EXPECT_EQ(ReadFileBytes(dir / "DEMO.PYR"), original);
  EXPECT_EQ(ReadFileBytes(dir / "DEMO.LGE"), league);
}

TEST_F(DemoLeague, EditBoxesAreBlueAndTheFocusedOneRed) {
  TmuxSession tmux(Program("xterm-256color"));
  OpenDemo(tmux);
  tmux.send_keys({"Tab"});  // to the last name
  ASSERT_TRUE(tmux.wait_for_text("LastName"));
  // The focus colour is drawn once the Tab has been handled. The name
  // itself is marked (drawn inverted) after the Tab, so the colours are
  // read beyond its end.
  for (int i = 0; i < 100 && tmux.styles()[2][55].back != 41; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto styles = tmux.styles();
  EXPECT_EQ(styles[2][55].back, 41) << "focused last name box on red";
  EXPECT_EQ(styles[2][55].fore, 97) << "in bright white";
  EXPECT_EQ(styles[4][40].back, 44) << "first name box on blue";
  EXPECT_EQ(styles[2][30].back, 42) << "labels on green";
  EXPECT_EQ(styles[8][32].back, 104) << "the ratings' heading on light blue";
  tmux.send_keys({"M-x"});
  EXPECT_EQ(tmux.wait_for_exit(), 0);
}

TEST_F(DemoLeague, SavedRookieDiffersInExactlyTheEditedBytes) {
  const auto rookies = Rookies();
  ASSERT_GE(rookies.size(), 2u);
  const size_t at = static_cast<size_t>(rookies[1] - 1) * kRecord;

  TmuxSession tmux(Program("tmux-256color"));
  OpenDemo(tmux);
  // The second rookie; his last name becomes "Zed", his actual AC 77.
  tmux.send_keys({"Down", "Tab", "End"});
  std::vector<std::string> clear(20, "BSpace");
  tmux.send_keys(clear);
  tmux.send_bytes("Zed");
  tmux.send_keys({"Tab", "Tab", "Tab", "Tab", "BSpace", "BSpace", "BSpace", "BSpace"});
  tmux.send_bytes("77");
  tmux.send_keys({"Tab", "M-s"});
  ASSERT_TRUE(tmux.wait_for_text(" Zed"));
  tmux.send_keys({"M-x"});
  ASSERT_EQ(tmux.wait_for_exit(), 0);

  const auto after = ReadFileBytes(dir / "DEMO.PYR");
  ASSERT_EQ(after.size(), original.size());
  auto expected = original;
  expected[at + 14] = 77;
  const std::string name("Zed\0         ", 13);
  std::copy(name.begin(), name.end(), expected.begin() + static_cast<long>(at + 38));
  // Loading clamps a potential AC above 100 to 100, and the save keeps that.
  if (original[at + 6] > 100) expected[at + 6] = 100;
  for (size_t i = 0; i < after.size(); ++i)
    ASSERT_EQ(after[i], expected[i]) << "byte " << i << " (record " << i / kRecord + 1 << ", offset " << i % kRecord
                                     << ")";
  EXPECT_EQ(ReadFileBytes(dir / "DEMO.LGE"), league);
}

}  // namespace
