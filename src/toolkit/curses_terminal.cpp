// Starting and ending character mode, and the terminal's public face.
#define NCURSES_WIDECHAR 1

#include <curses.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "toolkit/curses_state.h"

namespace tk {

namespace {

constexpr std::string_view kMouseOff = "\033[?1000l\033[?1002l\033[?1003l\033[?1006l";
constexpr char kPasteOn[] = "\033[?2004h";
constexpr std::string_view kPasteOff = "\033[?2004l";

// Appends a terminfo string without its padding ("$<5>"), which only
// tputs understands.
void AppendCapability(std::string& out, const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
  for (std::string_view s(value); !s.empty();) {
    if (s.starts_with("$<")) {
      const size_t end = s.find('>');
      if (end != std::string_view::npos) {
        s.remove_prefix(end + 1);
        continue;
      }
    }
    out += s.front();
    s.remove_prefix(1);
  }
}

// The bytes that undo what this program set: attributes, cursor, mouse
// tracking, bracketed paste, keypad mode, the alternate screen.
std::string RestoreSequence() {
  std::string out;
  AppendCapability(out, "sgr0");
  AppendCapability(out, "cnorm");
  out += kMouseOff;
  out += kPasteOff;
  AppendCapability(out, "rmkx");
  AppendCapability(out, "rmcup");
  return out;
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void CursesTerminal::State::start() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) throw std::runtime_error("Quillmoor needs a terminal");
  std::setlocale(LC_ALL, "");
  utf8 = LocaleIsUtf8();

  // The handlers are in place before curses starts, so that curses leaves
  // SIGINT and SIGTERM to them; until the restore bytes are known they only
  // put the terminal modes back.
  ArmTerminalRestore();
  restore_handlers.emplace();

  screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    DisarmTerminalRestore();
    restore_handlers.reset();
    const char* type = std::getenv("TERM");
    throw std::runtime_error(std::string("Quillmoor needs a terminal: the terminal type \"") +
                             (type ? type : "") + "\" is not known");
  }
  set_term(screen);
  active = true;

  SetRestoreBytes(RestoreSequence());

  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(25);
  set_up_colours();
  set_up_keys();
  mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
  mouseinterval(0);
  show_cursor(false);
  // putp goes through stdio, which holds a line without a newline back.
  putp(kPasteOn);
  std::fflush(stdout);
  wnoutrefresh(stdscr);
  doupdate();
}

void CursesTerminal::State::set_up_keys() {
  for (const std::string& name : ExtendedKeyNames()) {
    const char* sequence = tigetstr(name.c_str());
    if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1)) continue;
    const int code = key_defined(sequence);
    if (code > 0) keys.add_extended(name, code);
  }
}

void CursesTerminal::State::shut_down() {
  if (!active) return;
  present_pending();
  active = false;
  mousemask(0, nullptr);
  show_cursor(true);
  endwin();
  RestoreTerminalNow();
  delscreen(screen);
  screen = nullptr;
  restore_handlers.reset();
}

CursesTerminal::CursesTerminal() : state_(std::make_unique<State>()) { state_->start(); }

CursesTerminal::~CursesTerminal() { state_->shut_down(); }

void CursesTerminal::beep() { ::beep(); }

void CursesTerminal::report(const std::vector<std::string>& lines, bool wait_for_key) {
  state_->shut_down();
  for (const std::string& line : lines) {
    WriteAll(STDERR_FILENO, line.data(), line.size());
    WriteAll(STDERR_FILENO, "\n", 1);
  }
  if (!wait_for_key) return;
  termios normal{};
  if (::tcgetattr(STDIN_FILENO, &normal) != 0) return;
  termios single_key = normal;
  single_key.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  single_key.c_cc[VMIN] = 1;
  single_key.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &single_key);
  // One key press; a key that sends a sequence arrives in one read.
  std::array<char, 32> key{};
  while (::read(STDIN_FILENO, key.data(), key.size()) < 0 && errno == EINTR) {
  }
  ::tcsetattr(STDIN_FILENO, TCSANOW, &normal);
}

bool CursesTerminal::interactive() const { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

}  // namespace tk
