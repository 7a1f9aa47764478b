// SPDX-License-Identifier: MIT
// The built program in a real terminal emulator with its default settings:
// xterm on a virtual X display (Xvfb), driven by real X key and mouse
// events (xdotool). Alt+S saves, a click switches the pool, Alt+X leaves.
// The screen is not read; the player file's bytes and the exit status are.
// Skipped where xterm, Xvfb or xdotool is missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "program_in_tmux.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::TmuxSession;

constexpr size_t kRecord = 51;
constexpr size_t kYearsOffset = 22;
constexpr size_t kLastNameOffset = 38;
// The "Free Agents" option's caption, in desktop cells.
constexpr int kFreeAgentsCol = 10;
constexpr int kFreeAgentsRow = 5;

// The three programs, when this machine has them.
std::optional<std::string> Find(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return std::nullopt;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env_strings(extra_env);
  for (char** e = environ; *e != nullptr; ++e) env_strings.emplace_back(*e);
  std::vector<char*> env;
  for (std::string& e : env_strings) env.push_back(e.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

class XtermTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xterm_ = Find("xterm");
    xvfb_ = Find("Xvfb");
    xdotool_ = Find("xdotool");
    if (!xterm_ || !xvfb_ || !xdotool_) GTEST_SKIP() << "xterm, Xvfb and xdotool are needed (scripts/install-deps)";
    ASSERT_TRUE(e2e::WriteDemoLeague(dir.path()));
    original = ReadFileBytes(dir / "DEMO.PYR");
    ASSERT_TRUE(StartDisplay());
  }

  void TearDown() override {
    Stop(xterm_pid_);
    Stop(xvfb_pid_);
  }

  // Starts Xvfb on a display it picks and reads the display's number.
  bool StartDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    const std::string fd = "3";
    std::vector<std::string> argv{*xvfb_, "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const int spawned = posix_spawn(&xvfb_pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
      close(fds[0]);
      xvfb_pid_ = -1;
      return false;
    }
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return false;
    display_ = ":" + number;
    return true;
  }

  // Runs xdotool on the display and returns what it printed.
  std::string Xdotool(const std::vector<std::string>& args) const {
    std::string command = "DISPLAY=" + display_ + " '" + *xdotool_ + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[256];
      while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
      pclose(pipe);
    }
    return out;
  }

  void Keys(const std::vector<std::string>& keys) const {
    std::vector<std::string> args{"key", "--delay", "40"};
    args.insert(args.end(), keys.begin(), keys.end());
    Xdotool(args);
    std::this_thread::sleep_for(300ms);
  }

  void Type(const std::string& text) const {
    Xdotool({"type", "--delay", "40", text});
    std::this_thread::sleep_for(300ms);
  }

  // A left click at the middle of a desktop cell: xterm's cells are its
  // window's size, less a 2-pixel border on each side, over 80 x 25.
  void Click(const std::string& window, int col, int row) const {
    int width = 0, height = 0;
    const std::string geometry = Xdotool({"getwindowgeometry", "--shell", window});
    std::sscanf(geometry.substr(geometry.find("WIDTH=")).c_str(), "WIDTH=%d", &width);
    std::sscanf(geometry.substr(geometry.find("HEIGHT=")).c_str(), "HEIGHT=%d", &height);
    constexpr int kBorder = 2;
    const double cell_w = (width - 2 * kBorder) / 80.0;
    const double cell_h = (height - 2 * kBorder) / 25.0;
    const int x = kBorder + static_cast<int>((col + 0.5) * cell_w);
    const int y = kBorder + static_cast<int>((row + 0.5) * cell_h);
    Xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
    std::this_thread::sleep_for(100ms);
    Xdotool({"click", "1"});
    std::this_thread::sleep_for(400ms);
  }

  // Gives the window the keyboard focus, once it is mapped: setting the
  // focus on a window not yet viewable fails (BadMatch), so it is tried
  // again until the display reports the window focused.
  bool Focus(const std::string& window) const {
    return TmuxSession::wait_until([&] {
      Xdotool({"windowfocus", window});
      const std::string focused = Xdotool({"getwindowfocus"});
      return focused.substr(0, focused.find('\n')) == window;
    }, 10s);
  }

  // Waits until the program whose process id the file holds has put its
  // terminal in raw mode: from then on no key it is sent is lost to line
  // editing or to a flush of the terminal's input.
  bool WaitForRawMode(const std::filesystem::path& pid_file) const {
    return TmuxSession::wait_until([&] {
      std::ifstream in(pid_file);
      int pid = 0;
      if (!(in >> pid) || pid <= 0) return false;
      std::error_code error;
      const auto tty = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/0", error);
      if (error) return false;
      const int fd = ::open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
      if (fd < 0) return false;
      termios modes{};
      const bool raw = tcgetattr(fd, &modes) == 0 && (modes.c_lflag & ICANON) == 0;
      ::close(fd);
      return raw;
    }, 10s);
  }

  // Runs the shell script in a new xterm and waits for its window to be
  // mapped, then for the focus on it, then for the program (whose process id
  // the script writes to pid_file) to be ready for keys.
  void StartXterm(const std::string& script, const std::filesystem::path& pid_file, std::string& window) {
    xterm_pid_ = Spawn({*xterm_, "-name", "quillmoor-e2e", "-geometry", "80x25", "-e", "/bin/sh", "-c", script},
                       {"DISPLAY=" + display_, "LANG=C.UTF-8", "LC_ALL=C.UTF-8"});
    ASSERT_GT(xterm_pid_, 0);
    window = Xdotool({"search", "--sync", "--onlyvisible", "--classname", "quillmoor-e2e"});
    ASSERT_FALSE(window.empty()) << "the xterm window did not appear";
    window = window.substr(0, window.find('\n'));
    ASSERT_TRUE(Focus(window)) << "the xterm window did not get the focus";
    ASSERT_TRUE(WaitForRawMode(pid_file)) << "the program did not start in the xterm";
  }

  // Waits until the player file differs from the given bytes.
  bool WaitForChange(const std::vector<uint8_t>& from) const {
    return TmuxSession::wait_until([&] { return ReadFileBytes(dir / "DEMO.PYR") != from; }, 10s);
  }

  // The record numbers whose bytes differ from the original file.
  std::vector<size_t> ChangedRecords(const std::vector<uint8_t>& now) const {
    std::vector<size_t> changed;
    for (size_t r = 0; (r + 1) * kRecord <= original.size(); ++r)
      if (!std::equal(now.begin() + static_cast<long>(r * kRecord), now.begin() + static_cast<long>((r + 1) * kRecord),
                      original.begin() + static_cast<long>(r * kRecord)))
        changed.push_back(r);
    return changed;
  }

  std::string LastName(const std::vector<uint8_t>& bytes, size_t record) const {
    const auto at = bytes.begin() + static_cast<long>(record * kRecord + kLastNameOffset);
    return std::string(at, at + 3);
  }

  std::optional<std::string> xterm_, xvfb_, xdotool_;
  std::string display_;
  pid_t xvfb_pid_ = -1;
  pid_t xterm_pid_ = -1;
  TempDir dir;
  std::vector<uint8_t> original;
};

TEST_F(XtermTest, AltSavesAClickSwitchesThePoolAndAltXLeaves) {
  const std::filesystem::path status_file = dir / "status";
  const std::filesystem::path pid_file = dir / "pid";
  // The program runs in a shell of its own that records its process id.
  const std::string script = "cd '" + dir.path().string() + "' && /bin/sh -c 'echo $$ > pid; exec \"$0\"' '" QUILLMOOR_BINARY
                             "'; echo $? > '" + status_file.string() + "'";
  std::string window;
  ASSERT_NO_FATAL_FAILURE(StartXterm(script, pid_file, window));

  // The opening window, then the league typed into the file dialog.
  Keys({"Return"});
  Keys({"End", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
  Type("demo.lge");
  Keys({"Return"});
  std::this_thread::sleep_for(1000ms);

  // The first rookie's last name becomes "Qz", saved with Alt+S.
  Keys({"Tab"});
  Type("Qz");
  Keys({"alt+s"});
  ASSERT_TRUE(WaitForChange(original)) << "Alt+S saved nothing";
  const auto after_first_save = ReadFileBytes(dir / "DEMO.PYR");
  const auto first = ChangedRecords(after_first_save);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(LastName(after_first_save, first[0]), std::string("Qz\0", 3));
  EXPECT_EQ(after_first_save[first[0] * kRecord + kYearsOffset], 0) << "a rookie was saved";

  // A real click on "Free Agents" switches the pool: the player saved next
  // is a free agent.
  Click(window, kFreeAgentsCol, kFreeAgentsRow);
  Keys({"Tab", "Tab"});
  Type("Fa");
  Keys({"alt+s"});
  ASSERT_TRUE(WaitForChange(after_first_save)) << "the second Alt+S saved nothing";
  const auto after_second_save = ReadFileBytes(dir / "DEMO.PYR");
  const auto both = ChangedRecords(after_second_save);
  ASSERT_EQ(both.size(), 2u);
  const size_t free_agent = both[0] == first[0] ? both[1] : both[0];
  EXPECT_EQ(LastName(after_second_save, free_agent), std::string("Fa\0", 3));
  EXPECT_GT(after_second_save[free_agent * kRecord + kYearsOffset], 0) << "the pool did not switch";

  Keys({"alt+x"});
  ASSERT_TRUE(TmuxSession::wait_until([&] { return std::filesystem::exists(status_file); }, 10s));
  std::ifstream status(status_file);
  int code = -1;
  status >> code;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadFileBytes(dir / "DEMO.PYR"), after_second_save);
}

// xterm's "meta sends escape" mode is put back as the user had it, on as
// well as off: the shell sets it, the program runs and is left with Ctrl+C,
// then the shell asks xterm for the mode (DECRQM) and keeps the reply.
TEST_F(XtermTest, MetaSendsEscapeIsPutBackAsItWas) {
  for (const char* mode : {"h", "l"}) {
    const std::string pid = std::string("pid_") + mode;
    const std::filesystem::path reply = dir / (std::string("reply_") + mode);
    const std::string script = "cd '" + dir.path().string() + "' && printf '\\033[?1036" + mode +
                               "' && /bin/sh -c 'echo $$ > " + pid + "; exec \"$0\"' '" QUILLMOOR_BINARY
                               "'; stty -icanon -echo min 0 time 50; printf '\\033[?1036$p';"
                               " dd bs=1 count=11 2>/dev/null > '" + reply.string() + "'";
    std::string window;
    ASSERT_NO_FATAL_FAILURE(StartXterm(script, dir / pid, window));
    Keys({"ctrl+c"});
    ASSERT_TRUE(TmuxSession::wait_until(
        [&] {
          std::error_code error;
          return std::filesystem::file_size(reply, error) == 11;
        },
        10s))
        << "xterm did not report the mode";
    const auto bytes = ReadFileBytes(reply);
    const std::string expected = std::string("\033[?1036;") + (mode[0] == 'h' ? "1" : "2") + "$y";
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected) << "mode " << mode;
    Stop(xterm_pid_);
    xterm_pid_ = -1;
  }
}

}  // namespace
