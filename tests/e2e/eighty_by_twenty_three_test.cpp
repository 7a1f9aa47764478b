// SPDX-License-Identifier: MIT
// tmux in an 80 x 24 terminal gives an 80 x 23 pane: there the editor, its
// position list (down to the last entry), the heal question and the file
// dialog are all usable; Alt+S, F2 and Esc then S each save; a pane too
// small shows a notice that q, Esc and Alt+X leave with status 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_in_tmux.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::TmuxSession;

constexpr int kComboCol = 37;  // the position box, on row 7
constexpr int kComboRow = 7;
constexpr int kLastNameCol = 40;  // inside the last name box, on row 2
constexpr int kLastNameRow = 2;

class EightyByTwentyThree : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(e2e::WriteDemoLeague(dir.path()));
    original = ReadFileBytes(dir / "DEMO.PYR");
  }
  std::unique_ptr<TmuxSession> Start(std::vector<std::string> arguments, int cols = 80, int rows = 23) const {
    TmuxSession::Program p = e2e::QuillmoorIn(dir.path(), "tmux-256color", {}, std::move(arguments));
    p.cols = cols;
    p.rows = rows;
    return std::make_unique<TmuxSession>(p);
  }
  static void Leave(TmuxSession& tmux) {
    e2e::LeaveDroppingChanges(tmux);
    EXPECT_EQ(tmux.wait_for_exit(), 0);
  }
  TempDir dir;
  std::vector<uint8_t> original;
};

TEST_F(EightyByTwentyThree, TheEditorItsPositionListAndTheHealQuestionAreUsable) {
  const auto tmux = Start({"DEMO.LGE"});
  ASSERT_TRUE(tmux->wait_for_text("Save Player"));
  const auto rows = tmux->rows();
  ASSERT_EQ(rows.size(), 23u);
  EXPECT_NE(rows[0].find("Quillmoor v1.0"), std::string::npos);
  EXPECT_NE(rows[22].find("Save Player"), std::string::npos) << "the buttons' captions on the last row";
  EXPECT_FALSE(tmux->shows("needs a terminal"));

  // The position list opens within the pane and reaches its last entry.
  tmux->click(kComboCol + 1, kComboRow, testing_support::MouseFormat::Sgr);
  tmux->send_keys({"F4", "End"});
  ASSERT_TRUE(tmux->wait_for_text_at(kComboCol + 1, 21, "P ")) << "the last position, scrolled into the pane";
  tmux->send_keys({"Enter"});
  ASSERT_TRUE(tmux->wait_for_text_at(kComboCol, kComboRow, "P ")) << "chosen";

  // Another line asks about the changed position: No drops it.
  tmux->click(3, 8, testing_support::MouseFormat::Sgr);
  ASSERT_TRUE(tmux->wait_for_text("Save changes to"));
  tmux->send_keys({"M-n"});
  ASSERT_TRUE(TmuxSession::wait_until([&] { return !tmux->shows("Save changes to"); }));

  // The heal question of an injured player, answered No.
  for (int i = 0; i < 42 && !tmux->shows("Clear Injury"); ++i) {
    tmux->send_keys({"Down"});
    TmuxSession::wait_until([&] { return tmux->shows("Clear Injury"); }, std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(tmux->wait_for_text("Clear Injury"));
  tmux->click(58, 6, testing_support::MouseFormat::Sgr);
  ASSERT_TRUE(tmux->wait_for_text("Are You Sure You Want To Heal Player?"));
  EXPECT_TRUE(tmux->shows("Yes") && tmux->shows("No"));
  tmux->send_keys({"M-n"});
  ASSERT_TRUE(TmuxSession::wait_until([&] { return !tmux->shows("Heal Player?"); }));
  Leave(*tmux);
  EXPECT_EQ(ReadFileBytes(dir / "DEMO.PYR"), original);
}

// Without a league named, the opening window and the file dialog fit the
// pane; Tab to the file list and Enter open the league there.
TEST_F(EightyByTwentyThree, TheFileDialogOpensTheLeagueWithTabAndEnter) {
  const auto tmux = Start({});
  ASSERT_TRUE(tmux->wait_for_text("Ok"));
  tmux->send_keys({"Enter"});
  ASSERT_TRUE(tmux->wait_for_text("Select League File"));
  EXPECT_FALSE(tmux->shows("needs a terminal"));
  tmux->send_keys({"Tab"});
  ASSERT_TRUE(tmux->wait_for_text("DEMO.LGE"));
  tmux->send_keys({"Enter"});
  ASSERT_TRUE(tmux->wait_for_text("Save Player"));
  Leave(*tmux);
}

// Alt+S, F2 and Esc then S each save the edited last name.
TEST_F(EightyByTwentyThree, AltSF2AndEscThenSSave) {
  const auto tmux = Start({"DEMO.LGE"});
  ASSERT_TRUE(tmux->wait_for_text("Save Player"));
  const std::vector<std::vector<std::string>> saves{{"M-s"}, {"F2"}, {"Escape", "s"}};
  std::vector<uint8_t> before = original;
  for (const auto& keys : saves) {
    tmux->click(kLastNameCol, kLastNameRow, testing_support::MouseFormat::Sgr);
    tmux->send_keys({"End"});
    tmux->send_bytes("q");
    ASSERT_TRUE(tmux->wait_for_text("Quillmoor v1.0 *")) << keys.front() << ": the change is marked";
    tmux->send_keys(keys);
    ASSERT_TRUE(TmuxSession::wait_until([&] { return !tmux->shows("Quillmoor v1.0 *"); }))
        << keys.front() << ": saved, the mark gone";
    const std::vector<uint8_t> after = ReadFileBytes(dir / "DEMO.PYR");
    EXPECT_NE(after, before) << keys.front();
    before = after;
  }
  Leave(*tmux);
}

// At 80 x 22 and at 20 x 3 the notice shows; each key it names (q, Esc
// and Alt+X, in either case) leaves with status 0.
TEST_F(EightyByTwentyThree, TheNoticeInASmallerPaneIsLeftWithQ) {
  constexpr const char* kLong = "Quillmoor needs a terminal of at least 80 x 23 (now 80 x 22). Alt+X, Esc or q";
  constexpr const char* kShort = "Needs 80 x 23";
  const struct {
    int cols, rows;
    const char* first_row;
    const char* key;  // as tmux names it
  } cases[] = {{80, 22, kLong, "q"},      {20, 3, kShort, "q"},   {80, 22, kLong, "Q"},
               {20, 3, kShort, "Escape"}, {80, 22, kLong, "M-x"}, {80, 22, kLong, "M-X"}};
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.cols) + " x " + std::to_string(c.rows) + ", " + c.key;
    const auto tmux = Start({"DEMO.LGE"}, c.cols, c.rows);
    ASSERT_TRUE(tmux->wait_for_text(c.first_row)) << what;
    EXPECT_EQ(tmux->rows()[0], c.first_row) << what;
    tmux->send_keys({c.key});
    EXPECT_EQ(tmux->wait_for_exit(), 0) << what;
  }
  EXPECT_EQ(ReadFileBytes(dir / "DEMO.PYR"), original);
}

}  // namespace
