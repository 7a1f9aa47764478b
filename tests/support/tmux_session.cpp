// SPDX-License-Identifier: MIT
#include "support/tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "toolkit/text/utf8.h"

// Drives a program in a pane of a separate tmux server by running the tmux binary for each
// operation and reading what it prints. The constructor writes the wrapper script into the control
// folder, then starts server, session and program with a single tmux command. After that, pane
// text, styles, title and flags come back through tmux queries, while pid, terminal modes and exit
// status come back through files the wrapper writes in the control folder. The program runs at its
// own pace, so a test waits for an effect by polling before it sends the next input. The
// destructor kills the server and removes its socket.
extern char** environ;

namespace testing_support {

namespace {

// Runs the program under test (without core dumps), writes its pid before
// it starts and, once it has ended, whether the terminal modes are what they
// were and its exit status (128 + N after signal N); then keeps the pane open.
// Ctrl+C and Ctrl+\ typed while the program lets the terminal make them
// signals reach the wrapper too: it catches them (so the program starts
// with their default actions) and goes on.
constexpr const char* kWrapper = R"sh(control=$1
shift
ulimit -c 0
trap : INT QUIT
before=$(stty -g)
sh -c 'echo $$ > "$0/pid.new" && mv "$0/pid.new" "$0/pid" && exec "$@"' "$control" "$@"
status=$?
if [ "$(stty -g)" = "$before" ]; then echo same; else echo changed; fi > "$control/modes"
echo "$status" > "$control/status.new" && mv "$control/status.new" "$control/status"
exec sleep 86400
)sh";

// The pause between two checks in wait_until. A check that reads the pane starts a tmux process of
// its own, so real checks lie further apart.
constexpr std::chrono::milliseconds kPollInterval{20};

// Runs a program with the given arguments (no shell) and returns what it
// wrote to standard output. The tests' own tmux, if any, is kept out of it.
std::string Run(const std::vector<std::string>& argv, int* status_out = nullptr) {
  // These pointers lead into the strings of argv, which must outlive the spawn; the null entry
  // ends the list as exec requires.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The names are compared with their '=' included, so other variables that merely begin with
  // TMUX, such as TMUX_TMPDIR, still pass through.
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "TMUX=", 5) != 0 && std::strncmp(*e, "TMUX_PANE=", 10) != 0) env.push_back(*e);
  env.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child performs these actions in the order they are added: the pipe must become standard
  // output before its original descriptors are closed. Standard error is left shared with the
  // test.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to drop its copy of the write end, or the read loop below would never see the
  // end of the output.
  close(out[1]);
  // posix_spawnp returns its error number instead of setting errno. On failure there is no child
  // to wait for, only the read end to close.
  if (spawned != 0) {
    close(out[0]);
    throw std::runtime_error("cannot run " + argv[0]);
  }
  std::string text;
  char buffer[4096];
  // Reads to the end before waiting for the child: one that writes more than the pipe holds would
  // block, and waiting first would then hang both.
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // This is the raw wait status, to be taken apart with WIFEXITED and WEXITSTATUS.
  if (status_out) *status_out = status;
  return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
  // Blank lines are kept, so an index into the result is a pane row; a final newline adds no extra
  // line ("a\n\nb\n" gives "a", "", "b").
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Applies the parameters of one SGR sequence ("1;37", "38;5;200", "4:1").
void ApplySgr(std::string_view params, CellStyle& style) {
  std::vector<int> numbers;
  std::string field;
  // Runs one step past the end so that the last field is stored too. Empty parameters thus give a
  // single 0, which is how "\033[m" resets the style.
  for (size_t i = 0; i <= params.size(); ++i) {
    if (i == params.size() || params[i] == ';') {
      // A colon form ("4:3") counts by its first number.
      numbers.push_back(field.empty() ? 0 : std::atoi(field.substr(0, field.find(':')).c_str()));
      field.clear();
    } else {
      field += params[i];
    }
  }
  // Numbers take effect from left to right: "0;1;34" clears everything, then sets bold and blue.
  // Numbers without a branch here change nothing.
  for (size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    if (n == 0) style = CellStyle{};
    else if (n == 1) style.bold = true;
    else if (n == 22) style.bold = false;
    else if (n == 4) style.underline = true;
    else if (n == 24) style.underline = false;
    else if (n == 7) style.reverse = true;
    else if (n == 27) style.reverse = false;
    else if ((n >= 30 && n <= 37) || n == 39 || (n >= 90 && n <= 97)) {
      // A basic colour clears the index, so none is left over from an earlier 256-colour value.
      style.fore = n;
      style.fore_index = -1;
    } else if ((n >= 40 && n <= 47) || n == 49 || (n >= 100 && n <= 107)) {
      style.back = n;
      style.back_index = -1;
    } else if ((n == 38 || n == 48) && i + 1 < numbers.size()) {
      // "38;5;200" stores index 200 and skips two numbers; "38;2;r;g;b" stores index -1 and skips
      // four. Without the skip the colour's own numbers would be read as attributes.
      const bool indexed = numbers[i + 1] == 5;
      const int value = indexed && i + 2 < numbers.size() ? numbers[i + 2] : -1;
      (n == 38 ? style.fore : style.back) = n;
      (n == 38 ? style.fore_index : style.back_index) = value;
      i += indexed ? 2 : 4;
    }
  }
}

}  // namespace

TmuxSession::TmuxSession(const Program& program) : tmux_binary_(program.tmux) {
  static std::atomic<int> serial{0};
  // The pid keeps test processes running side by side apart, and the serial keeps sessions within
  // one process apart, so each gets its own server.
  socket_ = "quillmoor-e2e-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
  target_ = "e2e";
  {
    // The block closes the file, and so flushes it, before the shell in the pane reads it.
    std::ofstream script(control_ / "run.sh");
    script << kWrapper;
  }

  const char* path = std::getenv("PATH");
  // A lone ";" separates tmux commands; no shell is involved. The options come before new-session
  // because the terminal type is applied when a pane is created. env -i then empties the
  // environment, leaving only the variables named after it.
  std::vector<std::string> args{"set-option", "-g", "remain-on-exit", "on", ";",
                                "set-option", "-g", "default-terminal", program.term, ";",
                                "set-option", "-g", "mouse", "off", ";",
                                "new-session", "-d", "-s", target_,
                                "-x", std::to_string(program.cols), "-y", std::to_string(program.rows),
                                "-c", program.folder.string(),
                                "/bin/sh", (control_ / "run.sh").string(), control_.path().string(),
                                "env", "-i", "TERM=" + program.term, "HOME=" + program.folder.string(),
                                std::string("PATH=") + (path ? path : "/usr/bin:/bin"), "LC_ALL=C.UTF-8"};
  // env takes the name=value arguments first and runs what follows them. A name given again here
  // replaces the value set above.
  for (const auto& [name, value] : program.environment) args.push_back(name + "=" + value);
  args.insert(args.end(), program.command.begin(), program.command.end());
  int status = 0;
  // The empty configuration keeps the user's tmux settings out. It is needed only here, since tmux
  // reads its configuration when the server starts.
  std::vector<std::string> argv{tmux_binary_.string(), "-L", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  Run(argv, &status);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("tmux did not start");
  // Asked for now because the destructor needs the path after the server, the only one to tell it,
  // has gone.
  std::string socket_path = tmux({"display-message", "-p", "#{socket_path}"});
  if (!socket_path.empty() && socket_path.back() == '\n') socket_path.pop_back();
  socket_path_ = socket_path;
}

// The server leaves its socket behind when it is killed.
TmuxSession::~TmuxSession() {
  try {
    tmux({"kill-server"});
  } catch (const std::exception&) {
    // A destructor cannot report it; the test has its results already.
  }
  // With an error_code, remove does not throw, which a destructor must not do; a socket that is
  // already gone is no error either. The control folder goes afterwards, as a member.
  std::error_code ignored;
  if (!socket_path_.empty()) std::filesystem::remove(socket_path_, ignored);
}

// Reaches the session's server through the same socket name. The exit status is dropped, so a
// failed command shows only as missing output.
std::string TmuxSession::tmux(std::vector<std::string> args) const {
  std::vector<std::string> argv{tmux_binary_.string(), "-L", socket_};
  argv.insert(argv.end(), args.begin(), args.end());
  return Run(argv);
}

std::string TmuxSession::capture(bool with_styles) const {
  std::vector<std::string> args{"capture-pane", "-p", "-t", target_};
  if (with_styles) args.push_back("-e");
  return tmux(args);
}

std::vector<std::string> TmuxSession::rows() const { return SplitLines(capture(false)); }

std::string TmuxSession::pane_title() const {
  std::string title = tmux({"display-message", "-p", "-t", target_, "#{pane_title}"});
  while (!title.empty() && title.back() == '\n') title.pop_back();
  return title;
}

// Counts one code point as one cell. Cells outside the captured text read as spaces, because the
// capture drops trailing blanks: with the row "abc", col 2 and width 3 give "c" and two spaces. A
// row that does not exist gives all spaces.
std::string TmuxSession::text_at(int col, int row, int width) const {
  const std::vector<std::string> lines = rows();
  std::u32string cells;
  if (row >= 0 && static_cast<size_t>(row) < lines.size())
    for (size_t i = 0; i < lines[static_cast<size_t>(row)].size();)
      cells += tk::NextUtf8(lines[static_cast<size_t>(row)], i);
  std::string out;
  for (int c = col; c < col + width; ++c)
    tk::AppendUtf8(out, c >= 0 && static_cast<size_t>(c) < cells.size() ? cells[static_cast<size_t>(c)] : U' ');
  return out;
}

std::vector<std::vector<CellStyle>> TmuxSession::styles() const {
  // stoi stops at the newline after the number, and throws if tmux answered nothing.
  const int width = std::stoi(tmux({"display-message", "-p", "-t", target_, "#{pane_width}"}));
  std::vector<std::vector<CellStyle>> grid;
  CellStyle style;  // capture-pane carries the style from one line to the next
  for (const std::string& line : SplitLines(capture(true))) {
    std::vector<CellStyle> cells;
    for (size_t i = 0; i < line.size();) {
      if (line[i] == '\033' && i + 1 < line.size() && line[i + 1] == '[') {
        // A control sequence ends with its first byte in @ .. ~.
        size_t end = i + 2;
        while (end < line.size() && (line[end] < '@' || line[end] > '~')) ++end;
        if (end == line.size()) break;
        // For "\033[1;37mA", end is 6, the parameters are "1;37" and i moves on to the A.
        // Sequences that end in another letter are skipped and take up no cell.
        if (line[end] == 'm') ApplySgr(std::string_view(line).substr(i + 2, end - i - 2), style);
        i = end + 1;
        continue;
      }
      tk::NextUtf8(line, i);
      cells.push_back(style);
    }
    // Trailing blanks are left out of the capture; they have the last style.
    while (static_cast<int>(cells.size()) < width) cells.push_back(style);
    grid.push_back(cells);
  }
  return grid;
}

// The rows are searched as one string joined by newlines, so text that wraps onto the next row is
// not found.
bool TmuxSession::shows(std::string_view text) const { return capture(false).find(text) != std::string::npos; }

// Checks before it looks at the clock, so done() runs at least once even with a zero timeout. The
// time done() takes itself can carry the wait past the deadline.
bool TmuxSession::wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool TmuxSession::wait_for_text(std::string_view text, std::chrono::milliseconds timeout) const {
  return wait_until([&] { return shows(text); }, timeout);
}

// The width is counted in characters, not bytes: "é1" is three bytes but two cells. Blanks count
// in the comparison, and spaces in text match empty cells.
bool TmuxSession::wait_for_text_at(int col, int row, std::string_view text, std::chrono::milliseconds timeout) const {
  size_t width = 0;
  for (size_t i = 0; i < text.size(); ++width) tk::NextUtf8(text, i);
  return wait_until([&] { return text_at(col, row, static_cast<int>(width)) == text; }, timeout);
}

void TmuxSession::send_keys(const std::vector<std::string>& keys) const {
  std::vector<std::string> args{"send-keys", "-t", target_};
  args.insert(args.end(), keys.begin(), keys.end());
  tmux(args);
}

// With -l tmux looks up no key names, so "Enter" is typed as five letters. The bytes travel as a
// program argument, which ends at the first zero byte.
void TmuxSession::send_bytes(std::string_view bytes) const {
  tmux({"send-keys", "-t", target_, "-l", std::string(bytes)});
}

// The "--" lets text start with a dash without being read as an option. tmux turns each newline in
// the text into a carriage return as it pastes.
void TmuxSession::paste(std::string_view text) const {
  tmux({"set-buffer", "-b", "e2e", "--", std::string(text)});
  tmux({"paste-buffer", "-p", "-b", "e2e", "-t", target_});
}

namespace {

// The press and release reports of a left click. Reports count cells from
// 1. X10 adds 32 to every number and sends button 3 for a release; SGR
// sends decimal numbers and ends a release with 'm'.
std::pair<std::string, std::string> ClickReports(int col, int row, MouseFormat format) {
  if (format == MouseFormat::X10) {
    // Cell (4, 2) becomes the bytes 37 and 35, "%#". One byte holds at most 255, so columns beyond
    // 222 do not fit this format.
    const std::string where{static_cast<char>(32 + col + 1), static_cast<char>(32 + row + 1)};
    return {"\033[M " + where, "\033[M#" + where};
  }
  const std::string where = std::to_string(col + 1) + ";" + std::to_string(row + 1);
  return {"\033[<0;" + where + "M", "\033[<0;" + where + "m"};
}

}  // namespace

void TmuxSession::click(int col, int row, MouseFormat format) const {
  // Two tmux commands, the second started only after the first has finished, so the press is sent
  // ahead of the release as a write of its own.
  const auto [press, release] = ClickReports(col, row, format);
  send_bytes(press);
  send_bytes(release);
}

void TmuxSession::click_in_one_write(int col, int row, MouseFormat format) const {
  const auto [press, release] = ClickReports(col, row, format);
  send_bytes(press + release);
}

void TmuxSession::resize(int cols, int rows) const {
  tmux({"resize-window", "-t", target_, "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

// The wrapper renames the finished file into place, so it is either missing, which gives nullopt,
// or complete. The shell that writes its pid then replaces itself through exec, which keeps the
// number, so this is the program's own pid.
std::optional<int> TmuxSession::pid() const {
  const std::string text = FirstLine(control_ / "pid");
  if (text.empty()) return std::nullopt;
  return std::stoi(text);
}

void TmuxSession::signal(int signal_number) const {
  // Waits at most the default timeout; if no pid has appeared by then, no signal is sent.
  wait_until([&] { return pid().has_value(); });
  if (const auto program = pid()) kill(*program, signal_number);
}

// The pid file stays after the program ends, so the status file is what tells a running program
// from a finished one.
bool TmuxSession::running() const { return pid().has_value() && !std::filesystem::exists(control_ / "status"); }

// The wrapper writes the modes file before the status file, so once this returns a status,
// pane_state can read both. Gives nullopt on a timeout.
std::optional<int> TmuxSession::wait_for_exit(std::chrono::milliseconds timeout) const {
  if (!wait_until([&] { return std::filesystem::exists(control_ / "status"); }, timeout)) return std::nullopt;
  const std::string text = FirstLine(control_ / "status");
  if (text.empty()) return std::nullopt;
  return std::stoi(text);
}

PaneState TmuxSession::pane_state() const {
  std::istringstream flags(
      tmux({"display-message", "-p", "-t", target_, "#{alternate_on} #{mouse_any_flag} #{cursor_flag}"}));
  // A reply of "1 1 0" means alternate screen on, mouse tracking on and cursor hidden. While the
  // program runs there is no modes file, so modes_as_before is false.
  int alternate = 0, mouse = 0, cursor = 0;
  flags >> alternate >> mouse >> cursor;
  PaneState state;
  state.alternate_screen = alternate != 0;
  state.mouse_tracking = mouse != 0;
  state.cursor_visible = cursor != 0;
  state.modes_as_before = FirstLine(control_ / "modes") == "same";
  return state;
}

bool OpenLeagueByName(const TmuxSession& tmux, std::string_view name) {
  // Each input waits for the window meant to receive it. A true result says that the name was
  // typed and confirmed, not that the league was opened.
  if (!tmux.wait_for_text("Ok")) return false;
  tmux.send_keys({"Enter"});
  if (!tmux.wait_for_text("Select League File")) return false;
  std::vector<std::string> keys{"End"};
  keys.insert(keys.end(), 8, "BSpace");  // more than the pattern "*.LGE" holds
  tmux.send_keys(keys);
  // Sent as bytes so that a name which is also a tmux key name is still typed letter by letter.
  tmux.send_bytes(name);
  tmux.send_keys({"Enter"});
  return true;
}

}  // namespace testing_support
