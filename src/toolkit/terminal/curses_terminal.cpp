// SPDX-License-Identifier: MIT
// Starting and ending character mode, and the terminal's public face.
#define NCURSES_WIDECHAR 1

#include <curses.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "toolkit/terminal/curses_state.h"
#include "toolkit/terminal/escape_delay.h"

namespace tk {

namespace {

constexpr mmask_t kMouseEvents = BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON4_PRESSED | BUTTON5_PRESSED;
constexpr std::string_view kMouseOff = "\033[?1000l\033[?1002l\033[?1003l\033[?1006l";
// Bracketed paste on; then xterm's "meta sends escape" (private mode 1036),
// so that Alt+letter arrives as ESC and the letter rather than as an 8-bit
// character: the terminal's own setting is saved with its save of private
// modes, the mode switched on, and the saved setting put back at the end.
// Terminals without the mode ignore it.
constexpr char kInputModesOn[] = "\033[?2004h\033[?1036s\033[?1036h";
// Bracketed paste off and the meta mode as it was.
constexpr std::string_view kInputModesOff = "\033[?2004l\033[?1036r";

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
// tracking, bracketed paste, the meta mode, keypad mode, the alternate
// screen.
std::string RestoreSequence() {
  std::string out;
  AppendCapability(out, "sgr0");
  AppendCapability(out, "cnorm");
  out += kMouseOff;
  out += kInputModesOff;
  AppendCapability(out, "rmkx");
  AppendCapability(out, "rmcup");
  return out;
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

void CursesTerminal::State::start() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) throw std::runtime_error("Quillmoor needs a terminal");
  // Started in the background, it waits stopped, as a job that reads its
  // terminal does, until the shell brings it to the foreground: setting the
  // terminal up from the background would take it from the shell.
  if (!WaitForTerminalForeground())
    throw std::runtime_error("Quillmoor needs a terminal: it was started in the background and cannot wait there");
  std::setlocale(LC_ALL, "");
  utf8 = LocaleIsUtf8();

  // The handlers are in place before curses starts, so that curses leaves
  // SIGINT and SIGTERM to them; until the restore bytes are known they only
  // put the terminal modes back.
  ArmTerminalRestore();
  restore_handlers.emplace();
  interrupt_ends.emplace(kInterruptedStatus);
  // Likewise for resizes and stops: curses installs its own handlers only
  // where none is.
  resize_watch.emplace();
  stop_requests.emplace();

  screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    DisarmTerminalRestore();
    interrupt_ends.reset();
    restore_handlers.reset();
    resize_watch.reset();
    stop_requests.reset();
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
  // Curses never reads input here, so it is not to look for typed-ahead
  // input in the middle of drawing either.
  typeahead(-1);
  set_escdelay(EscapeDelayMs(std::getenv("ESCDELAY")));
  escape_delay_ms = get_escdelay();
  set_up_colours();
  set_up_keys();
  mousemask(kMouseEvents, nullptr);
  mouseinterval(0);
  show_cursor(false);
  // putp goes through stdio, which holds a line without a newline back.
  putp(kInputModesOn);
  std::fflush(stdout);
  wmove(stdscr, getmaxy(stdscr) - 1, 0);
  wnoutrefresh(stdscr);
  doupdate();
}

void CursesTerminal::State::shut_down() {
  if (!active) return;
  present_final();
  active = false;
  mousemask(0, nullptr);
  show_cursor(true);
  endwin();
  RestoreTerminalNow();
  delscreen(screen);
  screen = nullptr;
  interrupt_ends.reset();
  restore_handlers.reset();
  resize_watch.reset();
  stop_requests.reset();
}

void CursesTerminal::State::suspend() {
  present_final();
  mousemask(0, nullptr);
  show_cursor(true);
  endwin();
  RestoreTerminalNow();
  StopJobUntilContinued();
  // Continued in the background (bg), it waits there until brought forward.
  WaitForTerminalForeground();
  // The shell's modes now are the ones to put back at the end.
  ArmTerminalRestore();
  SetRestoreBytes(RestoreSequence());
  // The first update after endwin sets curses' own modes again (raw input,
  // the keypad, the alternate screen).
  wnoutrefresh(stdscr);
  doupdate();
  input_modes_again();
  draw();
  // The continue that ended the stop above has been answered.
  stop_requests->take();
}

void CursesTerminal::State::take_terminal_again() {
  reset_prog_mode();
  input_modes_again();
  clearok(curscr, TRUE);
  draw();
}

void CursesTerminal::State::input_modes_again() {
  putp(kInputModesOn);
  std::fflush(stdout);
  mousemask(kMouseEvents, nullptr);
  cursor_state = -1;
  show_cursor(false);
}

CursesTerminal::CursesTerminal() : state_(std::make_unique<State>()) { state_->start(); }

CursesTerminal::~CursesTerminal() { state_->shut_down(); }

void CursesTerminal::beep() {
  if (state_->bell.ring(SteadyClockMs())) ::beep();
}

void CursesTerminal::report(const std::vector<std::string>& lines, bool wait_for_key) {
  state_->shut_down();
  for (const std::string& line : lines) {
    WriteAll(STDERR_FILENO, line.data(), line.size());
    WriteAll(STDERR_FILENO, "\n", 1);
  }
  if (!wait_for_key) return;
  termios normal{};
  if (::tcgetattr(STDIN_FILENO, &normal) != 0) return;
  // While the prompt waits for its key, every way out puts the normal modes
  // back: the fatal signals (Ctrl+C and Ctrl+\ among them, which are signals
  // here) and a stop, which also brings the prompt's modes back on resuming.
  ArmTerminalRestore();
  RestoreOnFatalSignals fatal_signals;
  RestoreWhileStopped stops;
  termios single_key = normal;
  single_key.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  single_key.c_cc[VMIN] = 1;
  single_key.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &single_key);
  // One key press; a key that sends a sequence arrives in one read.
  std::array<char, 32> key{};
  while (::read(STDIN_FILENO, key.data(), key.size()) < 0 && errno == EINTR) {
  }
  RestoreTerminalNow();
}

bool CursesTerminal::interactive() const { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

}  // namespace tk
