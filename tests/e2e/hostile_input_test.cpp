// SPDX-License-Identifier: MIT
// Input a dropped link or a chatty terminal sends, in tmux on the demo
// league: a paste whose end marker never comes does not hold the keyboard,
// and answers to queries nobody asked (OSC, DCS, SOS strings) type nothing.
#include <gtest/gtest.h>

#include <memory>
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

// The last name box's text in the editor.
constexpr int kLastNameCol = 38;
constexpr int kLastNameRow = 2;
constexpr int kNameWidth = 19;

class HostileInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(e2e::WriteDemoLeague(dir.path()));
    players = ReadFileBytes(dir / "DEMO.PYR");
    tmux = std::make_unique<TmuxSession>(e2e::QuillmoorIn(dir.path()));
    ASSERT_TRUE(testing_support::OpenLeagueByName(*tmux, "demo.lge"));
    ASSERT_TRUE(tmux->wait_for_text("Save Player"));
    tmux->send_keys({"Tab"});  // into the last name, which is marked
  }

  TempDir dir;
  std::vector<uint8_t> players;
  std::unique_ptr<TmuxSession> tmux;
};

// A paste cut off by a dropped link, then Ctrl+C: the program ends at once.
TEST_F(HostileInput, CtrlCEndsTheProgramAfterACutOffPaste) {
  tmux->send_bytes("\033[200~Cut");
  tmux->send_keys({"C-c"});
  EXPECT_EQ(tmux->wait_for_exit(), 130);
  EXPECT_EQ(ReadFileBytes(dir / "DEMO.PYR"), players);
}

// The text of a cut-off paste arrives once input has been silent for the
// lost-answer limit (a stall shorter than that ends no paste), and the keys
// after it act: Alt+X leaves (the changed name dropped when it asks),
// saving nothing.
TEST_F(HostileInput, AltXLeavesAfterACutOffPaste) {
  tmux->send_bytes("\033[200~Cut");
  EXPECT_TRUE(tmux->wait_for_text_at(kLastNameCol, kLastNameRow, "Cut "))
      << tmux->text_at(kLastNameCol, kLastNameRow, kNameWidth);
  e2e::LeaveDroppingChanges(*tmux);
  EXPECT_EQ(tmux->wait_for_exit(), 0);
  EXPECT_EQ(ReadFileBytes(dir / "DEMO.PYR"), players);
}

// A colour reply, a DECRQSS reply, an SOS string and a long unknown CSI
// sequence arrive while the name box has the focus: none of their bytes is
// typed (the letters typed after them replace the marked name alone), and
// the SOS string is not taken as Alt+X.
TEST_F(HostileInput, TerminalRepliesTypeNothingIntoTheFocusedBox) {
  const std::string name = tmux->text_at(kLastNameCol, kLastNameRow, kNameWidth);
  tmux->send_bytes("\033]11;rgb:0000/0000/0000\033\\");
  tmux->send_bytes("\033P1$r0m\033\\");
  tmux->send_bytes("\033Xsos\033\\");
  tmux->send_bytes("\033[" + std::string(100, '1') + "~");
  EXPECT_EQ(tmux->text_at(kLastNameCol, kLastNameRow, kNameWidth), name);
  tmux->send_bytes("Zq");
  EXPECT_TRUE(tmux->wait_for_text_at(kLastNameCol, kLastNameRow, "Zq                 "))
      << tmux->text_at(kLastNameCol, kLastNameRow, kNameWidth);
  EXPECT_TRUE(tmux->running());
  e2e::LeaveDroppingChanges(*tmux);
  EXPECT_EQ(tmux->wait_for_exit(), 0);
  EXPECT_EQ(ReadFileBytes(dir / "DEMO.PYR"), players);
}

}  // namespace
