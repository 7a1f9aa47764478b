// SPDX-License-Identifier: MIT
// The program on a pseudo-terminal that misbehaves, on the demo league:
// floods of input, sequences and pastes far past every bound, position
// answers that come late, split across two writes or never, a raised
// escape delay. What the user sees is checked: the record saved, the exit
// status, what is left for the shell, and frames that keep coming.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "program_in_tmux.h"
#include "support/answering_terminal.h"
#include "support/pool_players.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using testing_support::AnswerPolicy;
using testing_support::AnsweringTerminal;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

constexpr size_t kRecord = 51;
constexpr size_t kLastNameOffset = 38;
constexpr size_t kNameWidth = 13;

constexpr std::string_view kAltS = "\x1bs";
constexpr std::string_view kCtrlC = "\x03";

class MisbehavingTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(e2e::WriteDemoLeague(dir.path()));
    players = ReadFileBytes(dir / "DEMO.PYR");
  }

  // The program straight into the editor on the demo league, the last name
  // box focused (its name marked, so that typing replaces it).
  void StartEditor(AnswerPolicy policy, const AnsweringTerminal::Environment& environment = {}) {
    terminal.reset();
    terminal = std::make_unique<AnsweringTerminal>(std::vector<std::string>{QUILLMOOR_BINARY, "DEMO.LGE"},
                                                   dir.path(), policy, environment);
    ASSERT_TRUE(terminal->started());
    ASSERT_TRUE(terminal->wait_for_text("SavePlayer")) << terminal->visible();
    const size_t from = terminal->output().size();
    ASSERT_TRUE(terminal->send("\t"));
    ASSERT_TRUE(terminal->wait_for([&] { return terminal->output().size() > from; })) << "the focus moves";
  }

  // Types a letter and waits until it is drawn.
  bool TypeShown(char letter, std::chrono::milliseconds timeout = 30s) {
    const size_t from = terminal->output().size();
    return terminal->send(std::string(1, letter)) && terminal->wait_for_text(std::string(1, letter), from, timeout);
  }

  // Saves with Alt+S and returns the last name of the one record that
  // changed ("" with a failure when not exactly one did).
  std::string SavedLastName() {
    EXPECT_TRUE(terminal->send(kAltS));
    std::vector<size_t> changed;
    const bool saved = terminal->wait_for([&] {
      const auto now = ReadFileBytes(dir / "DEMO.PYR");
      changed.clear();
      for (size_t r = 0; r * kRecord < now.size(); ++r)
        if (!std::equal(now.begin() + static_cast<long>(r * kRecord), now.begin() + static_cast<long>((r + 1) * kRecord),
                        players.begin() + static_cast<long>(r * kRecord)))
          changed.push_back(r);
      return !changed.empty();
    });
    EXPECT_TRUE(saved) << "Alt+S saved nothing";
    EXPECT_EQ(changed.size(), 1u);
    if (changed.size() != 1) return "";
    saved_record = changed[0];
    const auto now = ReadFileBytes(dir / "DEMO.PYR");
    const auto name = now.begin() + static_cast<long>(changed[0] * kRecord + kLastNameOffset);
    std::string text(name, name + kNameWidth);
    return text.substr(0, text.find('\0'));
  }

  TempDir dir;
  std::vector<uint8_t> players;
  std::unique_ptr<AnsweringTerminal> terminal;
  size_t saved_record = 0;  // the record SavedLastName found changed
};

// Under the address sanitizer freed memory is held back (its quarantine),
// so the resident set says nothing of what the program keeps, and every key
// takes many times longer: the flood is smaller, and only what the program
// does is checked.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// 96 MB of one control string, then 4 MB of letters, then Ctrl+C at once:
// what waits unhandled stays in the kernel, not in the program (its
// resident set stays near its idle size), and Ctrl+C does not wait for the
// letters before it to be handled: the program ends with status 130 long
// before it could have handled them, and writes nothing.
TEST_F(MisbehavingTerminal, AFloodWaitsInTheKernelAndCtrlCActsAheadOfIt) {
  ASSERT_NO_FATAL_FAILURE(StartEditor(AnswerPolicy::AtOnce()));
  const long idle_kb = terminal->rss_kb();
  long peak_kb = idle_kb;
  const auto watch = [&] { peak_kb = std::max(peak_kb, terminal->rss_kb()); };
  uint32_t seed = 12345;
  const auto string_body = [&seed](char* into, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      into[i] = static_cast<char>(0x20 + (seed >> 16) % 0x5F);  // printable, no terminator
    }
    return n;
  };
  const auto letters = [](char* into, size_t n) {
    std::fill(into, into + n, 'a');
    return n;
  };
  ASSERT_TRUE(terminal->send("\x1b]"));
  ASSERT_TRUE(terminal->flood(kSanitized ? 16u << 20 : 96u << 20, string_body, watch));
  ASSERT_TRUE(terminal->send("\a"));
  ASSERT_TRUE(terminal->flood(kSanitized ? 128u << 10 : 4u << 20, letters, watch));
  ASSERT_TRUE(terminal->send(kCtrlC));
  const auto sent = std::chrono::steady_clock::now();
  EXPECT_EQ(terminal->wait_for_exit(), 130);
  EXPECT_EQ(ReadFileBytes(dir / "DEMO.PYR"), players);
  if (kSanitized) return;
  // What the kernel holds before Ctrl+C takes the editor a fraction of this.
  EXPECT_LT(std::chrono::steady_clock::now() - sent, 5s) << "Ctrl+C waited behind the letters";
  EXPECT_LT(peak_kb - idle_kb, 8 * 1024) << "idle " << idle_kb << " kB, peak " << peak_kb << " kB";
}

// Each kind of sequence and string, and a paste, of 2 MiB and more: none
// of it is typed; the name typed after it is saved as typed.
TEST_F(MisbehavingTerminal, NothingOfALongSequenceStringOrPasteIsTyped) {
  const std::string body(2u << 20, 'q');
  const std::string params = [] {
    std::string p;
    while (p.size() < (2u << 20)) p += "1;";
    return p;
  }();
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"CSI", "\x1b[" + params + "~"},
      {"OSC ended by BEL", "\x1b]" + body + "\a"},
      {"DCS", "\x1bP" + body + "\x1b\\"},
      {"APC", "\x1b_" + body + "\x1b\\"},
      {"C1 CSI as a character", "\xc2\x9b" + params + "m"},
      // Cut at its bound; Alt+S and Down past it are passed over too. Shift+Tab
      // and Tab mark the letters it leaves in the box, for Z to replace.
      {"paste", "\x1b[200~" + body + "\r\x1bs\x1b[B\r" + body + "\x1b[201~\x1b[Z\t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::WriteFileBytes(dir / "DEMO.PYR", players);  // as the demo was
    ASSERT_NO_FATAL_FAILURE(StartEditor(AnswerPolicy::AtOnce()));
    ASSERT_TRUE(terminal->send(c.bytes));
    ASSERT_TRUE(TypeShown('Z'));
    EXPECT_EQ(SavedLastName(), "Z");
    ASSERT_TRUE(terminal->send(kCtrlC));
    EXPECT_EQ(terminal->wait_for_exit(), 130);
  }
}

// A reply or a long sequence stalled in its middle (SSH over a poor link):
// its rest is never typed, however long the stall, and the name typed
// after it is saved as typed.
TEST_F(MisbehavingTerminal, AStallInsideAReplyTypesNothing) {
  std::string params;
  for (int i = 0; i < 60; ++i) params += "1;";
  const struct {
    const char* what;
    std::string first, rest;
  } cases[] = {
      {"OSC 52 clipboard reply", "\x1b]52;c;SGVsbG8gV2", "9ybGQhIEhlbGxvIFdvcmxkIQ==\a"},
      {"OSC 11 colour reply", "\x1b]11;rgb:ffff/ff", "ff/ffff\x1b\\"},
      {"DCS reply", "\x1bP>|term(1.", "2.3)\x1b\\"},
      {"C1 OSC as UTF-8", "\xc2\x9d" "11;rgb:0000/", "0000/0000\xc2\x9c"},
      {"CSI with 60 parameters", "\x1b[" + params.substr(0, 40), params.substr(40) + "1m"},
  };
  for (const auto& c : cases) {
    for (const auto stall : {30ms, 500ms}) {
      SCOPED_TRACE(std::string(c.what) + ", stalled " + std::to_string(stall.count()) + " ms");
      testing_support::WriteFileBytes(dir / "DEMO.PYR", players);
      ASSERT_NO_FATAL_FAILURE(StartEditor(AnswerPolicy::AtOnce()));
      ASSERT_TRUE(terminal->send(c.first));
      terminal->pause(stall);
      ASSERT_TRUE(terminal->send(c.rest));
      ASSERT_TRUE(TypeShown('Z'));
      EXPECT_EQ(SavedLastName(), "Z");
      ASSERT_TRUE(terminal->send(kCtrlC));
      EXPECT_EQ(terminal->wait_for_exit(), 130);
    }
  }
}

// The answer to a position request split in two writes, at every byte and
// further apart than the escape delay: taken whole, never typed.
TEST_F(MisbehavingTerminal, AnAnswerSplitAcrossReadsIsNeverTyped) {
  for (const size_t at : {1, 2, 3, 4, 5, 6}) {
    for (const auto gap : {10ms, 120ms}) {
      SCOPED_TRACE("split after byte " + std::to_string(at) + ", " + std::to_string(gap.count()) + " ms apart");
      testing_support::WriteFileBytes(dir / "DEMO.PYR", players);  // as the demo was
      ASSERT_NO_FATAL_FAILURE(StartEditor(AnswerPolicy::Split(at, gap)));
      for (const char letter : {'Q', 'm', 'x'}) ASSERT_TRUE(TypeShown(letter));
      EXPECT_EQ(SavedLastName(), "Qmx");
      EXPECT_GE(terminal->answers_sent(), 4u);
      EXPECT_EQ(terminal->visible().find(";1R"), std::string::npos);
      ASSERT_TRUE(terminal->send(kCtrlC));
      EXPECT_EQ(terminal->wait_for_exit(), 130);
    }
  }
}

// The answer to a position request split inside a bracketed paste, at
// several bytes and gaps short and long: the answer is taken, the paste is
// typed whole, and nothing of the answer is.
TEST_F(MisbehavingTerminal, AnAnswerSplitInsideAPasteIsNeverTyped) {
  const std::string_view answer = AnsweringTerminal::kAnswer;
  for (const size_t at : {1, 2, 3, 5}) {
    for (const auto gap : {30ms, 500ms}) {
      SCOPED_TRACE("split after byte " + std::to_string(at) + ", " + std::to_string(gap.count()) + " ms apart");
      testing_support::WriteFileBytes(dir / "DEMO.PYR", players);  // as the demo was
      ASSERT_NO_FATAL_FAILURE(StartEditor(AnswerPolicy::AtOnce()));
      ASSERT_TRUE(terminal->wait_for([&] { return terminal->answers_sent() == terminal->requests(); }));
      terminal->set_policy(AnswerPolicy::Never());  // the test answers Q's request itself
      const size_t asked = terminal->requests();
      ASSERT_TRUE(TypeShown('Q'));
      ASSERT_TRUE(terminal->wait_for([&] { return terminal->requests() > asked; }));
      terminal->set_policy(AnswerPolicy::AtOnce());
      const size_t from = terminal->output().size();
      ASSERT_TRUE(terminal->send("\x1b[200~AB" + std::string(answer.substr(0, at))));
      terminal->pause(gap);
      ASSERT_TRUE(terminal->send(std::string(answer.substr(at)) + "CD\x1b[201~"));
      ASSERT_TRUE(terminal->wait_for_text("ABCD", from)) << terminal->visible(from);
      EXPECT_EQ(SavedLastName(), "QABCD");
      EXPECT_EQ(terminal->visible().find(";1R"), std::string::npos);
      ASSERT_TRUE(terminal->send(kCtrlC));
      EXPECT_EQ(terminal->wait_for_exit(), 130);
    }
  }
}

// The first answer split at every byte, its rest coming later than the
// frames wait for it: still an answer, never typed (its R would move the
// list and save another record).
TEST_F(MisbehavingTerminal, TheFirstAnswerSplitLateIsNeverTyped) {
  ASSERT_NO_FATAL_FAILURE(StartEditor(AnswerPolicy::AtOnce()));
  for (const char letter : {'Q', 'm'}) ASSERT_TRUE(TypeShown(letter));
  ASSERT_EQ(SavedLastName(), "Qm");
  const size_t record = saved_record;
  ASSERT_TRUE(terminal->send(kCtrlC));
  ASSERT_EQ(terminal->wait_for_exit(), 130);
  for (const size_t at : {1, 2, 3, 4, 5, 6}) {
    for (const auto gap : {400ms, 1500ms}) {
      if (gap > 400ms && at > 2) continue;  // past the ESC [ the decoder waits whatever the gap
      SCOPED_TRACE("split after byte " + std::to_string(at) + ", " + std::to_string(gap.count()) + " ms apart");
      testing_support::WriteFileBytes(dir / "DEMO.PYR", players);
      terminal.reset();
      terminal = std::make_unique<AnsweringTerminal>(std::vector<std::string>{QUILLMOOR_BINARY, "DEMO.LGE"},
                                                     dir.path(), AnswerPolicy::Split(at, gap));
      ASSERT_TRUE(terminal->started());
      ASSERT_TRUE(terminal->wait_for([&] { return terminal->answers_sent() >= 1; }));
      terminal->set_policy(AnswerPolicy::AtOnce());
      ASSERT_TRUE(terminal->wait_for_text("SavePlayer"));
      ASSERT_TRUE(terminal->send("\t"));
      for (const char letter : {'Q', 'm'}) ASSERT_TRUE(TypeShown(letter));
      EXPECT_EQ(SavedLastName(), "Qm");
      EXPECT_EQ(saved_record, record) << "the answer's bytes moved the list";
      EXPECT_EQ(terminal->visible().find(";1R"), std::string::npos);
      ASSERT_TRUE(terminal->send(kCtrlC));
      EXPECT_EQ(terminal->wait_for_exit(), 130);
    }
  }
}

// Answers that stop for good after some came: three frames wait for their
// answers, then frames go out as they come, with one more request that
// asks whether the terminal answers after all; every key is drawn and
// typed as typed.
TEST_F(MisbehavingTerminal, AnswersThatStopCostAtMostThreeWaits) {
  ASSERT_NO_FATAL_FAILURE(StartEditor(AnswerPolicy::AtOnce()));
  for (const char letter : {'A', 'b'}) ASSERT_TRUE(TypeShown(letter));
  ASSERT_TRUE(terminal->wait_for([&] { return terminal->answers_sent() == terminal->requests(); }));
  terminal->set_policy(AnswerPolicy::Never());
  const size_t asked = terminal->requests();
  const std::string letters = "cdefghijkl";
  for (const char letter : letters) ASSERT_TRUE(TypeShown(letter));
  EXPECT_LE(terminal->requests() - asked, 4u) << "asked after every frame although nothing answers";
  EXPECT_EQ(SavedLastName(), "Ab" + letters.substr(0, 11));
}

// Ctrl+C while the answer to the last frame's request is lost: the program
// ends at once rather than waiting out the answer, as it does when leaving
// otherwise, so that the editor never stays up after Ctrl+C.
TEST_F(MisbehavingTerminal, CtrlCDoesNotWaitForALostAnswer) {
  ASSERT_NO_FATAL_FAILURE(StartEditor(AnswerPolicy::AtOnce()));
  ASSERT_TRUE(terminal->wait_for([&] { return terminal->answers_sent() == terminal->requests(); }));
  terminal->set_policy(AnswerPolicy::Never());
  const size_t asked = terminal->requests();
  ASSERT_TRUE(TypeShown('Q'));
  ASSERT_TRUE(terminal->wait_for([&] { return terminal->requests() > asked; }));
  ASSERT_TRUE(terminal->send(kCtrlC));
  const auto sent = std::chrono::steady_clock::now();
  EXPECT_EQ(terminal->wait_for_exit(), 130);
  // Waiting out the answer would take its whole limit of 3 s.
  EXPECT_LT(std::chrono::steady_clock::now() - sent, 2500ms) << "Ctrl+C waited for the lost answer";
  EXPECT_EQ(ReadFileBytes(dir / "DEMO.PYR"), players);
}

// A mebibyte of letters typed without paste brackets (a paste in a terminal
// without bracketed paste) into the last name box: the program is busy with
// it far longer than its input buffer lasts, and a full buffer never counts
// as the end of input: the editor is still running once it is all handled,
// and Alt+X asks about the changed player.
TEST_F(MisbehavingTerminal, AMebibyteFloodOfLettersLeavesTheEditorRunning) {
  ASSERT_NO_FATAL_FAILURE(StartEditor(AnswerPolicy::AtOnce()));
  const auto letters = [](char* into, size_t n) {
    std::fill(into, into + n, 'z');
    return n;
  };
  ASSERT_TRUE(terminal->flood(kSanitized ? 256u << 10 : 1u << 20, letters, [] {}));
  ASSERT_TRUE(terminal->send_and_settle(""));
  ASSERT_TRUE(terminal->running()) << "the flood ended the editor";
  const size_t from = terminal->output().size();
  ASSERT_TRUE(terminal->send("\x1bx"));
  ASSERT_TRUE(terminal->wait_for_text("Savechangesto", from)) << terminal->visible(from);
  ASSERT_TRUE(terminal->send("\x1bn"));
  EXPECT_EQ(terminal->wait_for_exit(), 0);
  EXPECT_EQ(ReadFileBytes(dir / "DEMO.PYR"), players);
}

// One answer lost, every other at once: one frame waits for the lost
// answer, and every later one is prompt again (not held for the
// lost-answer limit each).
TEST_F(MisbehavingTerminal, ALostAnswerCostsOneWait) {
  ASSERT_NO_FATAL_FAILURE(StartEditor(AnswerPolicy::AtOnce()));
  ASSERT_TRUE(terminal->wait_for([&] { return terminal->answers_sent() == terminal->requests(); }));
  terminal->lose_answer(terminal->requests());
  ASSERT_TRUE(TypeShown('Q'));  // its frame's request is the lost one
  ASSERT_TRUE(TypeShown('m'));  // waits for the lost answer
  for (const char letter : {'x', 'y', 'z', 'w'})
    EXPECT_TRUE(TypeShown(letter, 2s)) << letter << " waited as if its answer were lost too";
  EXPECT_EQ(SavedLastName(), "Qmxyzw");
}

// A terminal that never answers: the first frame goes out before the
// request that asks whether it answers, and every window still shows.
TEST_F(MisbehavingTerminal, TheFirstFrameGoesOutAtOnce) {
  ASSERT_NO_FATAL_FAILURE(StartEditor(AnswerPolicy::Never()));
  const size_t first_request = terminal->output().find(AnsweringTerminal::kRequest);
  ASSERT_NE(first_request, std::string::npos);
  const std::string before = terminal->visible(0, first_request);
  EXPECT_FALSE(before.empty()) << "nothing was drawn before the first request";
  ASSERT_TRUE(TypeShown('Q'));
  EXPECT_EQ(terminal->requests(), 1u) << "asked once, never again";
  ASSERT_TRUE(terminal->send(kCtrlC));
  EXPECT_EQ(terminal->wait_for_exit(), 130);
}

// ESCDELAY raised to a second: a key sequence split by a pause longer than
// the default 25 ms is still one key (Left), not Esc and typed text.
TEST_F(MisbehavingTerminal, TheDecoderWaitsAsLongAsEscdelaySays) {
  ASSERT_NO_FATAL_FAILURE(StartEditor(AnswerPolicy::AtOnce(), {{"ESCDELAY", "1000"}}));
  ASSERT_TRUE(TypeShown('A'));
  ASSERT_TRUE(TypeShown('b'));
  ASSERT_TRUE(terminal->wait_for([&] { return terminal->answers_sent() == terminal->requests(); }));
  ASSERT_TRUE(terminal->send("\x1b"));
  terminal->pause(150ms);
  ASSERT_TRUE(terminal->send("[D"));
  ASSERT_TRUE(TypeShown('c'));
  EXPECT_EQ(SavedLastName(), "Acb");
}

// Answers stop: a frame that waits for one when the program ends is drawn
// before the terminal is left.
TEST_F(MisbehavingTerminal, TheFinalFrameIsDrawnAtTheEnd) {
  ASSERT_NO_FATAL_FAILURE(StartEditor(AnswerPolicy::AtOnce()));
  ASSERT_TRUE(terminal->wait_for([&] { return terminal->answers_sent() == terminal->requests(); }));
  terminal->set_policy(AnswerPolicy::Never());
  ASSERT_TRUE(TypeShown('Q'));
  const size_t from = terminal->output().size();
  ASSERT_TRUE(terminal->send_and_settle("m"));  // its frame waits for the answer to Q's
  ASSERT_EQ(terminal->visible(from).find('m'), std::string::npos) << "drawn before its answer";
  // Alt+X, and No to the question whether to save the changed player.
  ASSERT_TRUE(terminal->send("\x1bx\x1bn"));
  EXPECT_EQ(terminal->wait_for_exit(), 0);
  EXPECT_NE(terminal->visible(from).find('m'), std::string::npos) << terminal->visible(from);
  EXPECT_EQ(ReadFileBytes(dir / "DEMO.PYR"), players);
}

// Answers half a second late, and the program left at once: it waits for
// the answer to its last request, so that the answer never reaches the
// shell after it (here a reader started after it, which keeps what comes).
TEST_F(MisbehavingTerminal, TheLastAnswerIsTakenBeforeTheShellGetsTheTerminal) {
  terminal = std::make_unique<AnsweringTerminal>(
      std::vector<std::string>{"/bin/sh", "-c",
                               "\"$0\" DEMO.LGE; stty -icanon -echo min 0 time 20; dd bs=64 count=1 of=leftover "
                               "2>/dev/null; echo ended",
                               QUILLMOOR_BINARY},
      dir.path(), AnswerPolicy::Late(500ms));
  ASSERT_TRUE(terminal->wait_for_text("SavePlayer"));
  // Known to answer; then a frame, and Alt+X while its answer is on its way.
  ASSERT_TRUE(terminal->wait_for([&] { return terminal->answers_sent() == terminal->requests(); }));
  const size_t asked = terminal->requests();
  ASSERT_TRUE(terminal->send("\t"));
  ASSERT_TRUE(terminal->wait_for([&] { return terminal->requests() > asked; }));
  ASSERT_TRUE(terminal->send("\x1bx"));
  ASSERT_TRUE(terminal->wait_for_text("ended"));
  EXPECT_EQ(terminal->answers_sent(), terminal->requests());
  EXPECT_EQ(ReadFileBytes(dir / "leftover"), std::vector<uint8_t>{}) << "an answer reached the shell";
}

// Answers stop: a frame waiting for one is drawn once the wait ends, with
// no further key to wake the program.
TEST_F(MisbehavingTerminal, AWaitingFrameIsDrawnWithoutAnotherKey) {
  ASSERT_NO_FATAL_FAILURE(StartEditor(AnswerPolicy::AtOnce()));
  ASSERT_TRUE(terminal->wait_for([&] { return terminal->answers_sent() == terminal->requests(); }));
  terminal->set_policy(AnswerPolicy::Never());
  ASSERT_TRUE(TypeShown('Q'));
  EXPECT_TRUE(TypeShown('m', 10s)) << "the frame waits for a key to wake it";
  ASSERT_TRUE(terminal->send(kCtrlC));
  EXPECT_EQ(terminal->wait_for_exit(), 130);
}

}  // namespace

namespace {

// Every read of the league files slowed to a tenth of a second (a network
// share, a USB stick), a league opened from the file dialog once the
// terminal is known to answer: the title of each pass that reads (the
// league's scan, then the one read of the player file) is drawn in turn,
// the first before the league is read, with its gauge moving, while the
// passes run, because the answer the terminal sends at once is taken while
// the program is busy, not only once it next reads keys.
// The program in the file dialog, every read of the league files slowed by
// ms, the terminal known to answer.
void StartInTheDialogWithSlowReads(std::unique_ptr<AnsweringTerminal>& terminal, const TempDir& dir, int ms) {
  terminal = std::make_unique<AnsweringTerminal>(
      std::vector<std::string>{QUILLMOOR_BINARY}, dir.path(), AnswerPolicy::AtOnce(),
      AnsweringTerminal::Environment{{"LD_PRELOAD", SLOW_READS_LIBRARY},
                                     {"SLOW_READS_MS", std::to_string(ms)},
                                     {"ASAN_OPTIONS", "verify_asan_link_order=0"}});
  ASSERT_TRUE(terminal->wait_for_text("companionutility")) << terminal->visible();
  ASSERT_TRUE(terminal->send("\r"));
  ASSERT_TRUE(terminal->wait_for_text("Directories:"));
  ASSERT_TRUE(terminal->wait_for([&] { return terminal->answers_sent() == terminal->requests(); }));
}

TEST_F(MisbehavingTerminal, SlowReadsShowEveryPassInTurn) {
  ASSERT_NO_FATAL_FAILURE(StartInTheDialogWithSlowReads(terminal, dir, 100));
  const size_t from = terminal->output().size();
  ASSERT_TRUE(terminal->send("DEMO.LGE\r"));
  ASSERT_TRUE(terminal->wait_for_text("SavePlayer", from, 60s));
  const std::string shown = terminal->visible(from);
  size_t at = 0;
  for (const char* title : {"LoadingTeams", "LookingForRookies"}) {
    const size_t found = shown.find(title, at);
    EXPECT_NE(found, std::string::npos) << title << " was not drawn after the title before it: " << shown;
    if (found != std::string::npos) at = found;
  }
}

// A league file of several pieces on slow reads: the first pass's title
// goes out while the league is still being read, not only once the next
// pass begins.
TEST_F(MisbehavingTerminal, SlowReadsOfALargeLeagueShowItsFirstPass) {
  WriteFileBytes(dir / "L.LGE", testing_support::LeagueBytes(400000, {{0, testing_support::PoolRoster()}}));
  WriteFileBytes(dir / "L.PYR", testing_support::PoolPlayerFileBytes());
  ASSERT_NO_FATAL_FAILURE(StartInTheDialogWithSlowReads(terminal, dir, 100));
  const size_t from = terminal->output().size();
  ASSERT_TRUE(terminal->send("L.LGE\r"));
  ASSERT_TRUE(terminal->wait_for_text("SavePlayer", from, 60s));
  const std::string shown = terminal->visible(from);
  const size_t teams = shown.find("LoadingTeams");
  EXPECT_NE(teams, std::string::npos) << shown;
  EXPECT_NE(shown.find("LookingForRookies", teams == std::string::npos ? 0 : teams), std::string::npos) << shown;
}

// Ctrl+C typed behind a few thousand letters while the passes run on slow
// reads: the program ends at once, with status 130, without handling the
// letters first (the editor they would be typed into is never drawn).
TEST_F(MisbehavingTerminal, CtrlCWhileBusyActsAheadOfTheKeysBeforeIt) {
  ASSERT_NO_FATAL_FAILURE(StartInTheDialogWithSlowReads(terminal, dir, 300));
  const size_t from = terminal->output().size();
  ASSERT_TRUE(terminal->send("DEMO.LGE\r"));
  ASSERT_TRUE(terminal->wait_for_text("PleaseWait", from));
  ASSERT_TRUE(terminal->send(std::string(4000, 'a') + std::string(kCtrlC)));
  EXPECT_EQ(terminal->wait_for_exit(), 130);
  EXPECT_EQ(terminal->visible(from).find("SavePlayer"), std::string::npos) << "the passes ran to the end first";
  EXPECT_EQ(ReadFileBytes(dir / "DEMO.PYR"), players);
}

}  // namespace
