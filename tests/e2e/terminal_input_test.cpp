// SPDX-License-Identifier: MIT
// Input as real terminals deliver it, on the demo league in tmux: clicks
// whose press and release come in one write, typing in a locale without
// UTF-8, and the terminal put back when the error report's prompt is left,
// stopped or ended by a signal.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "program_in_tmux.h"
#include "support/league_fixture.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

using testing_support::FirstLine;
using testing_support::MouseFormat;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::TmuxSession;

// Desktop cells of the editor: the "Free Agents" option, the pool list's
// first and third lines, and the last name box's text.
constexpr int kFreeAgentsCol = 8;
constexpr int kFreeAgentsRow = 5;
constexpr int kListCol = 5;
constexpr int kFirstListRow = 7;
constexpr int kThirdListRow = 9;
constexpr int kLastNameCol = 38;
constexpr int kLastNameRow = 2;
constexpr int kNameWidth = 19;

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

class DemoLeagueInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(e2e::WriteDemoLeague(dir.path()));
    players = ReadFileBytes(dir / "DEMO.PYR");
  }

  std::unique_ptr<TmuxSession> Start(const std::string& term,
                                     std::vector<std::pair<std::string, std::string>> environment = {}) const {
    return std::make_unique<TmuxSession>(e2e::QuillmoorIn(dir.path(), term, std::move(environment)));
  }

  TempDir dir;
  std::vector<uint8_t> players;
};

struct ClickCase {
  const char* term;
  MouseFormat format;
};

class BatchedClickTest : public DemoLeagueInput, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(BatchedClickTest, SelectsTheOptionAndTheListLine) {
  const auto tmux = Start(GetParam().term);
  ASSERT_TRUE(testing_support::OpenLeagueByName(*tmux, "demo.lge"));
  ASSERT_TRUE(tmux->wait_for_text("(•) Rookies"));
  const std::string first_rookie = tmux->text_at(kListCol - 3, kFirstListRow, 20);

  tmux->click_in_one_write(kFreeAgentsCol, kFreeAgentsRow, GetParam().format);
  ASSERT_TRUE(tmux->wait_for_text("(•) Free Agents")) << "the click on the option was lost";
  EXPECT_NE(tmux->text_at(kListCol - 3, kFirstListRow, 20), first_rookie) << "the list still shows the rookies";

  const std::string line = tmux->text_at(kListCol - 3, kThirdListRow, 18);
  ASSERT_TRUE(TmuxSession::wait_until([&] {
    return tmux->text_at(kListCol - 3, kThirdListRow, 18) == line && !Trimmed(line).empty();
  }));
  tmux->click_in_one_write(kListCol, kThirdListRow, GetParam().format);
  const bool loaded = TmuxSession::wait_until([&] {
    const std::string last = Trimmed(tmux->text_at(kLastNameCol, kLastNameRow, kNameWidth));
    return !last.empty() && line.find(last) != std::string::npos;
  });
  EXPECT_TRUE(loaded) << "the click on \"" << line << "\" was lost; the name box shows "
                      << tmux->text_at(kLastNameCol, kLastNameRow, kNameWidth);

  tmux->send_keys({"M-x"});
  EXPECT_EQ(tmux->wait_for_exit(), 0);
  EXPECT_EQ(ReadFileBytes(dir / "DEMO.PYR"), players);
}

INSTANTIATE_TEST_SUITE_P(Formats, BatchedClickTest,
                         ::testing::Values(ClickCase{"tmux-256color", MouseFormat::X10},
                                           ClickCase{"xterm-256color", MouseFormat::Sgr}),
                         [](const auto& info) { return info.param.format == MouseFormat::X10 ? "X10" : "SGR"; });

// In the C locale an accented letter typed as UTF-8 is two bytes that are
// no character there: both are refused, and every key after them arrives.
TEST_F(DemoLeagueInput, InvalidBytesInTheLocaleAreRefusedAndTypingGoesOn) {
  const auto tmux = Start("tmux-256color", {{"LANG", "C"}, {"LC_ALL", "C"}});
  ASSERT_TRUE(testing_support::OpenLeagueByName(*tmux, "demo.lge"));
  ASSERT_TRUE(tmux->wait_for_text("Save Player"));
  tmux->send_keys({"Tab"});  // into the last name, which is marked
  tmux->send_bytes("\xc3\xa9");
  tmux->send_bytes("Abc");
  EXPECT_TRUE(tmux->wait_for_text_at(kLastNameCol, kLastNameRow, "Abc                "))
      << tmux->text_at(kLastNameCol, kLastNameRow, kNameWidth);
  tmux->send_keys({"Left", "Left"});
  tmux->send_bytes("x");
  EXPECT_TRUE(tmux->wait_for_text_at(kLastNameCol, kLastNameRow, "Axbc"));
  EXPECT_TRUE(tmux->running());
  e2e::LeaveDroppingChanges(*tmux);
  EXPECT_EQ(tmux->wait_for_exit(), 0);
  EXPECT_EQ(ReadFileBytes(dir / "DEMO.PYR"), players);
}

// A league whose only team names a player the player file does not hold
// ends in the error report, which waits for a key.
class ErrorReportPrompt : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::PlayerFields veteran;
    veteran.first = "Al";
    veteran.last = "Abel";
    testing_support::WriteFileBytes(dir / "BAD.PYR", testing_support::PlayerFileBytes({veteran, veteran}));
    const auto roster = testing_support::ConsecutiveRoster(500);
    testing_support::WriteFileBytes(dir / "BAD.LGE", testing_support::LeagueBytes(400, {{10, roster}}));
  }

  std::unique_ptr<TmuxSession> StartAtThePrompt() const {
    auto tmux = std::make_unique<TmuxSession>(e2e::QuillmoorIn(dir.path()));
    EXPECT_TRUE(testing_support::OpenLeagueByName(*tmux, "bad.lge"));
    EXPECT_TRUE(tmux->wait_for_text("Press any key to return to system"));
    return tmux;
  }

  TempDir dir;
};

struct PromptEnding {
  const char* name;
  int signal_number;  // 0: the key below is typed
  const char* key;
  int status;
};

void PrintTo(const PromptEnding& e, std::ostream* os) { *os << e.name; }

class PromptEndingTest : public ErrorReportPrompt, public ::testing::WithParamInterface<PromptEnding> {};

TEST_P(PromptEndingTest, LeavesTheTerminalModesAsTheyWere) {
  const auto tmux = StartAtThePrompt();
  const PromptEnding& ending = GetParam();
  if (ending.signal_number != 0) tmux->signal(ending.signal_number);
  else tmux->send_keys({ending.key});
  EXPECT_EQ(tmux->wait_for_exit(), ending.status);
  EXPECT_TRUE(tmux->pane_state().modes_as_before) << "the terminal modes were not put back";
}

INSTANTIATE_TEST_SUITE_P(Ways, PromptEndingTest,
                         ::testing::Values(PromptEnding{"SIGTERM", SIGTERM, "", 128 + SIGTERM},
                                           PromptEnding{"SIGINT", SIGINT, "", 128 + SIGINT},
                                           PromptEnding{"SIGHUP", SIGHUP, "", 128 + SIGHUP},
                                           PromptEnding{"CtrlC", 0, "C-c", 128 + SIGINT},
                                           PromptEnding{"CtrlBackslash", 0, "C-\\", 128 + SIGQUIT},
                                           PromptEnding{"AnyKey", 0, "q", 255}),
                         [](const auto& info) { return std::string(info.param.name); });

// Waits until the file has a first line: a step in the pane wrote it.
bool Written(const std::filesystem::path& file) {
  return TmuxSession::wait_until([&] { return !FirstLine(file).empty(); });
}

// Runs the program as a job of the pane's interactive shell, after the
// shell commands first; its process id, or 0 when it did not start.
int StartAsJob(const TmuxSession& tmux, const std::filesystem::path& folder, const std::string& first) {
  tmux.send_bytes(first + "; sh -c 'echo $$ > pid; exec \"$0\"' '" QUILLMOOR_BINARY "'");
  tmux.send_keys({"Enter"});
  if (!Written(folder / "pid")) return 0;
  return std::stoi(FirstLine(folder / "pid"));
}

// Whether the process runs (is not stopped) as the foreground job of its
// terminal: the shell has given it the terminal and continued it, so a key
// sent now reaches it and not the shell.
bool RunsInForeground(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return false;
  std::istringstream fields(stat.substr(name_end + 1));
  char state = 0;
  long parent = 0, group = 0, session = 0, tty = 0, foreground = 0;
  if (!(fields >> state >> parent >> group >> session >> tty >> foreground)) return false;
  return state != 'T' && group == foreground;
}

// Whether the process is stopped (state T).
bool IsStopped(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t name_end = stat.rfind(')');
  return name_end != std::string::npos && stat.substr(name_end + 1, 3) == " T ";
}

// Runs the program as a job of the pane's shell (which first writes its
// terminal's modes to "before"), lets it end at the error report's prompt
// and stops it there; the shell then writes the modes it has to "stopped".
// The program's process id, or 0 when a step did not happen.
int StopAtThePrompt(const TmuxSession& tmux, const std::filesystem::path& folder) {
  const int program = StartAsJob(tmux, folder, "stty -g > before");
  if (program <= 0 || !testing_support::OpenLeagueByName(tmux, "bad.lge") ||
      !tmux.wait_for_text("Press any key to return to system"))
    return 0;
  kill(program, SIGTSTP);
  tmux.send_bytes("stty -g > stopped");
  tmux.send_keys({"Enter"});
  return Written(folder / "stopped") ? program : 0;
}

// Stopped at the prompt (SIGTSTP), the shell gets the terminal with its
// modes as they were; continued, the prompt still takes its key. A stop
// needs a shell with job control, so the program runs from an interactive
// bash in the pane, and each step leaves a file behind to wait for.
TEST_F(ErrorReportPrompt, StopAndContinueThere) {
  TmuxSession tmux(e2e::ShellIn(dir.path()));
  const int program = StopAtThePrompt(tmux, dir.path());
  ASSERT_GT(program, 0);
  tmux.send_bytes("fg");
  tmux.send_keys({"Enter"});
  // bash gives the terminal back to the program and continues it.
  ASSERT_TRUE(TmuxSession::wait_until([&] { return RunsInForeground(program); })) << "fg did not continue it";
  tmux.send_keys({"q"});
  ASSERT_TRUE(TmuxSession::wait_until([&] { return kill(program, 0) != 0; })) << "the prompt did not take its key";
  tmux.send_bytes("stty -g > after");
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(Written(dir / "after"));
  const std::string before = FirstLine(dir / "before");
  EXPECT_EQ(FirstLine(dir / "stopped"), before) << "stopped in the prompt's modes";
  EXPECT_EQ(FirstLine(dir / "after"), before);
}

// dash, unlike bash, does not put the terminal's modes back itself when a
// job stops: the program must, so that the shell's command line has echo
// and line editing while the program is stopped at the prompt.
TEST_F(ErrorReportPrompt, StopUnderAShellThatLeavesTheModesAlone) {
  testing_support::TmuxSession::Program shell = e2e::ShellIn(dir.path());
  shell.command = {"/bin/dash", "-i"};
  TmuxSession tmux(shell);
  const int program = StopAtThePrompt(tmux, dir.path());
  ASSERT_GT(program, 0);
  EXPECT_EQ(FirstLine(dir / "stopped"), FirstLine(dir / "before")) << "stopped in the prompt's modes";
  kill(program, SIGKILL);
}

// Stopped while its window is up, the program leaves bracketed paste to the
// shell: text pasted into a command there arrives without the paste
// brackets. Continued, it has the mode again: a paste into the dialog's name
// box arrives as typed text, its Tab typed rather than moving the focus.
// The shell's own bracketed paste is off, so that only the program sets it.
TEST(StopTest, BracketedPasteIsOffWhileStoppedAndOnAgainAfterwards) {
  TempDir dir;
  TmuxSession tmux(e2e::ShellIn(dir.path()));
  const int program = StartAsJob(tmux, dir.path(), "bind 'set enable-bracketed-paste off'");
  ASSERT_GT(program, 0);
  ASSERT_TRUE(tmux.wait_for_text("Ok"));

  kill(program, SIGTSTP);
  ASSERT_TRUE(tmux.wait_for_text("Stopped"));
  // cat reads the paste in the shell's line mode once it runs in the
  // foreground; before that, readline's modes would take Ctrl+D as a byte.
  tmux.send_bytes("sh -c 'echo $$ > cat-pid; exec cat' > pasted");
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(Written(dir / "cat-pid"));
  const int cat = std::stoi(FirstLine(dir / "cat-pid"));
  ASSERT_TRUE(TmuxSession::wait_until([&] { return RunsInForeground(cat); }));
  tmux.paste("x");
  tmux.send_keys({"C-d", "C-d"});
  ASSERT_TRUE(Written(dir / "pasted"));
  EXPECT_EQ(FirstLine(dir / "pasted"), "x") << "the paste brackets were still on";

  tmux.send_bytes("fg");
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for_text("Ok"));
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for_text("Select League File"));
  tmux.paste("ab\tcd");
  EXPECT_TRUE(TmuxSession::wait_until([&] { return tmux.shows("abcd"); })) << "the paste brackets were not on again";
  tmux.send_keys({"Escape"});
  EXPECT_TRUE(TmuxSession::wait_until([&] { return kill(program, 0) != 0; })) << "the program did not end";
}

// Ctrl+Z in the editor, with a player changed and the caret in his name:
// while the job is stopped the shell has its terminal as the program found
// it (the same modes, the normal screen, no mouse tracking, no bracketed
// paste, the cursor shown); fg draws the window again as it was, and the
// edit goes on where it stopped. A stop sent from outside (SIGTSTP) does
// the same, and a job continued in the background (bg) waits stopped until
// it is brought forward.
TEST(StopTest, CtrlZStopsWithTheTerminalPutBackAndFgDrawsTheWindowAgain) {
  TempDir dir;
  ASSERT_TRUE(e2e::WriteDemoLeague(dir.path()));
  TmuxSession tmux(e2e::ShellIn(dir.path()));
  tmux.send_bytes("bind 'set enable-bracketed-paste off'; stty -g > before; sh -c 'echo $$ > pid; exec \"$0\" DEMO.LGE' '" QUILLMOOR_BINARY "'");
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(Written(dir / "pid"));
  const int program = std::stoi(FirstLine(dir / "pid"));
  ASSERT_TRUE(tmux.wait_for_text("Quillmoor v1.0"));
  tmux.send_keys({"Tab"});
  tmux.send_bytes("Zed");
  ASSERT_TRUE(tmux.wait_for_text("Quillmoor v1.0 *"));
  const std::vector<std::string> window = tmux.rows();

  const auto stop_and_look = [&](const std::string& tag, const std::function<void()>& stop) {
    stop();
    ASSERT_TRUE(tmux.wait_for_text("Stopped")) << tag;
    ASSERT_TRUE(TmuxSession::wait_until([&] { return !tmux.shows("Quillmoor v1.0"); })) << tag;
    const testing_support::PaneState pane = tmux.pane_state();
    EXPECT_FALSE(pane.alternate_screen) << tag;
    EXPECT_FALSE(pane.mouse_tracking) << tag;
    EXPECT_TRUE(pane.cursor_visible) << tag;
    const std::filesystem::path stopped = dir / ("stopped-" + tag);
    tmux.send_bytes("clear; stty -g > " + stopped.string());
    tmux.send_keys({"Enter"});
    ASSERT_TRUE(Written(stopped)) << tag;
    EXPECT_EQ(FirstLine(stopped), FirstLine(dir / "before")) << tag << ": the modes while stopped";
  };
  stop_and_look("ctrl-z", [&] { tmux.send_keys({"C-z"}); });
  // Bracketed paste is off: cat, run in the foreground, gets the paste
  // without its brackets.
  tmux.send_bytes("sh -c 'echo $$ > cat-pid; exec cat' > pasted");
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(Written(dir / "cat-pid"));
  const int cat = std::stoi(FirstLine(dir / "cat-pid"));
  ASSERT_TRUE(TmuxSession::wait_until([&] { return RunsInForeground(cat); }));
  tmux.paste("p");
  tmux.send_keys({"C-d", "C-d"});
  ASSERT_TRUE(Written(dir / "pasted"));
  EXPECT_EQ(FirstLine(dir / "pasted"), "p") << "the paste brackets were still on";

  tmux.send_bytes("fg");
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(TmuxSession::wait_until([&] { return tmux.rows() == window; })) << "not drawn again as it was";

  stop_and_look("sigtstp", [&] { kill(program, SIGTSTP); });
  // The shell learns of the second stop when it looks at its jobs.
  tmux.send_bytes("bg; until jobs %1 | grep -q Stopped; do sleep 0.05; done; echo waited > bg-waited");
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(Written(dir / "bg-waited")) << "bg did not wait stopped";
  EXPECT_TRUE(IsStopped(program));
  EXPECT_FALSE(tmux.shows("Quillmoor v1.0"));
  tmux.send_bytes("fg");
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(TmuxSession::wait_until([&] { return tmux.rows() == window; })) << "not drawn again after bg, fg";
  tmux.send_bytes("s");
  EXPECT_TRUE(tmux.wait_for_text("Zeds")) << "the edit did not go on where it stopped";
  e2e::LeaveDroppingChanges(tmux);
  EXPECT_TRUE(TmuxSession::wait_until([&] { return kill(program, 0) != 0; })) << "the program did not end";
}

// Started in the background (&), the program waits stopped, before it
// touches the terminal: the shell keeps its modes and its screen, and fg
// brings the editor up.
TEST(StopTest, ABackgroundStartWaitsStoppedUntilFg) {
  TempDir dir;
  ASSERT_TRUE(e2e::WriteDemoLeague(dir.path()));
  TmuxSession tmux(e2e::ShellIn(dir.path()));
  tmux.send_bytes("stty -g > before; sh -c 'echo $$ > pid; exec \"$0\" DEMO.LGE' '" QUILLMOOR_BINARY "' &");
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(Written(dir / "pid"));
  const int program = std::stoi(FirstLine(dir / "pid"));
  ASSERT_TRUE(TmuxSession::wait_until([&] { return IsStopped(program); })) << "it did not wait stopped";
  tmux.send_bytes("stty -g > meanwhile");
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(Written(dir / "meanwhile"));
  EXPECT_EQ(FirstLine(dir / "meanwhile"), FirstLine(dir / "before"));
  EXPECT_FALSE(tmux.shows("Quillmoor v1.0"));
  EXPECT_FALSE(tmux.pane_state().alternate_screen);
  tmux.send_bytes("fg");
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for_text("Quillmoor v1.0")) << "fg did not bring the editor up";
  tmux.send_keys({"M-x"});  // nothing changed: no question
  EXPECT_TRUE(TmuxSession::wait_until([&] { return kill(program, 0) != 0; })) << "the program did not end";
}

// A stop sent while the league loads (every read of it slowed down) waits
// until the loading has ended: the job stops with the editor's window set
// up, and fg shows the editor at once, not the progress window.
TEST(StopTest, AStopWhileALeagueLoadsWaitsForTheLoadingToEnd) {
  TempDir dir;
  ASSERT_TRUE(e2e::WriteDemoLeague(dir.path()));
  TmuxSession tmux(e2e::ShellIn(dir.path()));
  // The sanitizers' runtime would refuse a library loaded ahead of it.
  tmux.send_bytes("ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD='" SLOW_READS_LIBRARY "' SLOW_READS_MS=100 sh -c 'echo $$ > pid; exec \"$0\" DEMO.LGE' '" QUILLMOOR_BINARY "'");
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(Written(dir / "pid"));
  const int program = std::stoi(FirstLine(dir / "pid"));
  ASSERT_TRUE(tmux.wait_for_text("Please Wait"));
  kill(program, SIGTSTP);
  ASSERT_TRUE(TmuxSession::wait_until([&] { return IsStopped(program); }, std::chrono::seconds(60)));
  tmux.send_bytes("fg");
  tmux.send_keys({"Enter"});
  bool progress_seen = false;
  ASSERT_TRUE(TmuxSession::wait_until([&] {
    progress_seen = progress_seen || tmux.shows("Looking For") || tmux.shows("Processing Rosters");
    return tmux.shows("Quillmoor v1.0");
  })) << "fg did not bring the editor up";
  EXPECT_FALSE(progress_seen) << "it stopped while the league was loading";
  tmux.send_keys({"M-x"});  // nothing changed: no question
  EXPECT_TRUE(TmuxSession::wait_until([&] { return kill(program, 0) != 0; })) << "the program did not end";
}

// A stop the program cannot catch (SIGSTOP) leaves it no time to put the
// terminal back: the shell writes over its window. Continued (fg), it
// draws the window again whole.
TEST(StopTest, AfterAStopItCouldNotCatchFgDrawsTheWindowAgain) {
  TempDir dir;
  ASSERT_TRUE(e2e::WriteDemoLeague(dir.path()));
  TmuxSession tmux(e2e::ShellIn(dir.path()));
  tmux.send_bytes("sh -c 'echo $$ > pid; exec \"$0\" DEMO.LGE' '" QUILLMOOR_BINARY "'");
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(Written(dir / "pid"));
  const int program = std::stoi(FirstLine(dir / "pid"));
  ASSERT_TRUE(tmux.wait_for_text("Quillmoor v1.0"));
  const std::vector<std::string> window = tmux.rows();
  kill(program, SIGSTOP);
  ASSERT_TRUE(tmux.wait_for_text("Stopped"));
  ASSERT_NE(tmux.rows(), window);
  tmux.send_bytes("fg");
  tmux.send_keys({"Enter"});
  EXPECT_TRUE(TmuxSession::wait_until([&] { return tmux.rows() == window; })) << "not drawn again whole";
  tmux.send_keys({"M-x"});  // nothing changed: no question
  EXPECT_TRUE(TmuxSession::wait_until([&] { return kill(program, 0) != 0; })) << "the program did not end";
}

}  // namespace
