// Every curses call of the toolkit is in this file (the key table aside).
#define NCURSES_WIDECHAR 1

#include "toolkit/curses_terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "toolkit/codepage437.h"
#include "toolkit/curses_keys.h"

namespace tk {

namespace {

// ---------------------------------------------------------------------------
// Putting the terminal back from a signal handler or std::terminate. Only
// async-signal-safe steps: write(2) of bytes prepared while curses ran, and
// tcsetattr(3) with the modes saved before curses started.

constexpr std::string_view kMouseOff = "\033[?1000l\033[?1002l\033[?1003l\033[?1006l";
constexpr char kPasteOn[] = "\033[?2004h";
constexpr std::string_view kPasteOff = "\033[?2004l";

struct EmergencyRestore {
  std::array<char, 512> bytes{};
  volatile sig_atomic_t length = 0;  // set only once the bytes are in place
  termios modes{};
};
EmergencyRestore g_restore;
volatile sig_atomic_t g_restore_armed = 0;

void WriteAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

void RestoreTerminalNow() {
  if (g_restore_armed == 0) return;
  g_restore_armed = 0;
  WriteAll(STDOUT_FILENO, g_restore.bytes.data(), static_cast<size_t>(g_restore.length));
  ::tcsetattr(STDIN_FILENO, TCSANOW, &g_restore.modes);
}

void OnFatalSignal(int signal_number) {
  RestoreTerminalNow();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

[[noreturn]] void OnTerminate() {
  RestoreTerminalNow();
  std::abort();
}

constexpr std::array kFatalSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV};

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

// ---------------------------------------------------------------------------
// Colours and glyphs.

// DOS palette order (black blue green cyan red magenta brown grey) to the
// curses order (black red green yellow blue magenta cyan white).
constexpr std::array<int, 8> kCursesColour{COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                           COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

enum class ColourMode { Monochrome, Eight, Sixteen };

// What a cell looks like where the locale cannot show the CP437 glyph:
// frames in +-|, blocks as #, arrows as ^v<>, everything else beyond ASCII
// as ?.
wchar_t AsciiFallback(char32_t glyph) {
  if (glyph >= 0x20 && glyph < 0x7F) return static_cast<wchar_t>(glyph);
  if (glyph == 0x00A0) return L' ';
  if (glyph == U'↑' || glyph == U'▲') return L'^';
  if (glyph == U'↓' || glyph == U'▼') return L'v';
  if (glyph == U'←' || glyph == U'◄') return L'<';
  if (glyph == U'→' || glyph == U'►') return L'>';
  if (glyph == 0x2500 || glyph == 0x2550) return L'-';
  if (glyph == 0x2502 || glyph == 0x2551) return L'|';
  if (glyph >= 0x2500 && glyph < 0x2580) return L'+';
  if ((glyph >= 0x2580 && glyph < 0x25A0) || glyph == 0x25A0) return L'#';
  return L'?';
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

bool NoColorRequested() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && value[0] != '\0';
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One read from curses: a character, a function-key code, nothing within
// the time asked for, or the end of input (the terminal has gone).
struct RawInput {
  enum class Kind { Nothing, Character, FunctionKey, Closed };
  Kind kind = Kind::Nothing;
  int code = 0;
};

constexpr int kDesktopCols = Screen::kCols;
constexpr int kDesktopRows = Screen::kRows;

}  // namespace

// ---------------------------------------------------------------------------

struct CursesTerminal::State {
  SCREEN* screen = nullptr;
  bool active = false;
  bool utf8 = true;
  ColourMode colours = ColourMode::Monochrome;
  std::array<int, 256> pair_of{};  // curses fore * 16 + back -> pair, 0 = none yet
  int next_pair = 1;
  CursesKeyTable keys;
  bool pasting = false;
  std::optional<RawInput> pending;

  Screen last;
  bool have_last = false;
  // Where the desktop was last drawn; a change clears the window first.
  int drawn_lines = -1;
  int drawn_cols = -1;
  int cursor_state = -1;

  std::array<struct sigaction, kFatalSignals.size()> previous_actions{};
  std::terminate_handler previous_terminate = nullptr;

  void start();
  void install_handlers();
  void remove_handlers();
  void set_up_colours();
  void set_up_keys();
  void shut_down();

  int pair_for(int fore, int back);
  void draw();
  void show_cursor(bool visible);

  RawInput read(int timeout_ms);
  std::optional<InputEvent> translate(const RawInput& in);
  std::optional<InputEvent> translate_function_key(int code);
  std::optional<InputEvent> translate_character(int code);
  std::optional<InputEvent> after_escape();
  std::optional<InputEvent> escape_sequence(char introducer);
  std::optional<InputEvent> mouse();
};

namespace {

InputEvent KeyEvent(const KeyPress& press) {
  InputEvent e;
  e.type = InputEvent::Type::Key;
  e.key = press.key;
  e.alt = press.alt;
  e.ctrl = press.ctrl;
  e.time_ms = NowMs();
  return e;
}

InputEvent EventOfType(InputEvent::Type type) {
  InputEvent e;
  e.type = type;
  e.time_ms = NowMs();
  return e;
}

// A typed character: its CP437 byte, or refused when CP437 has none.
InputEvent TypedCharacter(int code) {
  const auto byte = UnicodeToCp437(static_cast<char32_t>(code));
  if (!byte) return EventOfType(InputEvent::Type::Refused);
  InputEvent e = KeyEvent(KeyPress{Key::Char});
  e.ch = *byte;
  return e;
}

bool IsControlCharacter(int code) { return code < 0x20 || code == 0x7F; }

}  // namespace

void CursesTerminal::State::install_handlers() {
  struct sigaction action{};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kFatalSignals.size(); ++i) sigaction(kFatalSignals[i], &action, &previous_actions[i]);
  previous_terminate = std::set_terminate(OnTerminate);
}

void CursesTerminal::State::remove_handlers() {
  for (size_t i = 0; i < kFatalSignals.size(); ++i) sigaction(kFatalSignals[i], &previous_actions[i], nullptr);
  std::set_terminate(previous_terminate);
}

void CursesTerminal::State::start() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) throw std::runtime_error("Quillmoor needs a terminal");
  std::setlocale(LC_ALL, "");
  utf8 = LocaleIsUtf8();

  // The handlers are in place before curses starts, so that curses leaves
  // SIGINT and SIGTERM to them; until the restore bytes are known they only
  // put the terminal modes back.
  ::tcgetattr(STDIN_FILENO, &g_restore.modes);
  g_restore.length = 0;
  g_restore_armed = 1;
  install_handlers();

  screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    g_restore_armed = 0;
    remove_handlers();
    const char* type = std::getenv("TERM");
    throw std::runtime_error(std::string("Quillmoor needs a terminal: the terminal type \"") +
                             (type ? type : "") + "\" is not known");
  }
  set_term(screen);
  active = true;

  const std::string restore = RestoreSequence();
  const size_t length = std::min(restore.size(), g_restore.bytes.size());
  std::memcpy(g_restore.bytes.data(), restore.data(), length);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_restore.length = static_cast<sig_atomic_t>(length);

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

void CursesTerminal::State::set_up_colours() {
  if (NoColorRequested() || !has_colors() || start_color() == ERR) {
    colours = ColourMode::Monochrome;
    return;
  }
  colours = COLORS >= 16 ? ColourMode::Sixteen : ColourMode::Eight;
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
  active = false;
  mousemask(0, nullptr);
  show_cursor(true);
  endwin();
  RestoreTerminalNow();
  delscreen(screen);
  screen = nullptr;
  remove_handlers();
}

int CursesTerminal::State::pair_for(int fore, int back) {
  int& pair = pair_of[static_cast<size_t>(fore * 16 + back)];
  if (pair == 0 && next_pair < COLOR_PAIRS && init_extended_pair(next_pair, fore, back) == OK) pair = next_pair++;
  return pair;
}

void CursesTerminal::State::show_cursor(bool visible) {
  const int wanted = visible ? 1 : 0;
  if (cursor_state == wanted) return;
  curs_set(wanted);
  cursor_state = wanted;
}

void CursesTerminal::State::draw() {
  const int lines = getmaxy(stdscr);
  const int cols = getmaxx(stdscr);
  const bool resized = lines != drawn_lines || cols != drawn_cols;
  drawn_lines = lines;
  drawn_cols = cols;
  if (resized) werase(stdscr);

  if (lines < kDesktopRows || cols < kDesktopCols) {
    const std::string notice = "Quillmoor needs a terminal of at least 80 x 25 (now " + std::to_string(cols) +
                               " x " + std::to_string(lines) + ")";
    if (resized) mvwaddnstr(stdscr, 0, 0, notice.c_str(), cols);
    show_cursor(false);
    wnoutrefresh(stdscr);
    doupdate();
    return;
  }
  if (!have_last) return;

  const int top = (lines - kDesktopRows) / 2;
  const int left = (cols - kDesktopCols) / 2;
  for (int row = 0; row < kDesktopRows; ++row) {
    for (int col = 0; col < kDesktopCols; ++col) {
      const Cell& cell = last.at(col, row);
      const char32_t glyph = Cp437ToUnicode(cell.ch);
      const std::array<wchar_t, 2> text{utf8 ? static_cast<wchar_t>(glyph) : AsciiFallback(glyph), L'\0'};
      attr_t attrs = A_NORMAL;
      int pair = 0;
      switch (colours) {
        case ColourMode::Monochrome:
          if (cell.attr & kAttrFocus) attrs |= A_REVERSE;
          if (cell.attr & kAttrAccessKey) attrs |= A_UNDERLINE;
          break;
        case ColourMode::Eight:
          if (cell.fore & 8) attrs |= A_BOLD;
          pair = pair_for(kCursesColour[cell.fore & 7], kCursesColour[cell.back & 7]);
          break;
        case ColourMode::Sixteen:
          pair = pair_for(kCursesColour[cell.fore & 7] + (cell.fore & 8),
                          kCursesColour[cell.back & 7] + (cell.back & 8));
          break;
      }
      cchar_t out;
      setcchar(&out, text.data(), attrs, 0, &pair);
      mvwadd_wch(stdscr, top + row, left + col, &out);
    }
  }
  const Screen& s = last;
  show_cursor(s.cursor_visible());
  if (s.cursor_visible()) wmove(stdscr, top + s.cursor_row(), left + s.cursor_col());
  wnoutrefresh(stdscr);
  doupdate();
}

RawInput CursesTerminal::State::read(int timeout_ms) {
  if (pending) {
    const RawInput in = *pending;
    pending.reset();
    return in;
  }
  wtimeout(stdscr, timeout_ms);
  wint_t code = 0;
  errno = 0;
  const int result = wget_wch(stdscr, &code);
  if (result == KEY_CODE_YES) return RawInput{RawInput::Kind::FunctionKey, static_cast<int>(code)};
  if (result == OK) return RawInput{RawInput::Kind::Character, static_cast<int>(code)};
  // A read that was to wait for input and came back empty-handed, other
  // than for a signal, means there will be no more input.
  if (timeout_ms < 0 && errno != EINTR) return RawInput{RawInput::Kind::Closed};
  return RawInput{};
}

std::optional<InputEvent> CursesTerminal::State::translate(const RawInput& in) {
  if (in.kind == RawInput::Kind::FunctionKey) return translate_function_key(in.code);
  return translate_character(in.code);
}

std::optional<InputEvent> CursesTerminal::State::translate_function_key(int code) {
  if (code == KEY_RESIZE) {
    draw();
    return EventOfType(InputEvent::Type::Resize);
  }
  if (code == KEY_MOUSE) return mouse();
  if (pasting) return std::nullopt;
  if (const auto press = keys.lookup(code, true)) return KeyEvent(*press);
  return std::nullopt;
}

std::optional<InputEvent> CursesTerminal::State::translate_character(int code) {
  // An escape sequence inside a paste is dropped, but for the marker that
  // ends the paste.
  if (code == 0x1B) {
    const bool in_paste = pasting;
    auto event = after_escape();
    return in_paste ? std::nullopt : event;
  }
  // Pasted text is typed text; its line breaks and other controls go.
  if (pasting) {
    if (IsControlCharacter(code)) return std::nullopt;
    return TypedCharacter(code);
  }
  if (code == 0x03) return EventOfType(InputEvent::Type::Interrupt);
  if (const auto press = keys.lookup(code, false)) return KeyEvent(*press);
  if (IsControlCharacter(code)) return std::nullopt;
  return TypedCharacter(code);
}

// Alt held sends ESC before the key. Curses has already waited the escape
// delay for a key sequence, so whatever belongs to the ESC is there now.
std::optional<InputEvent> CursesTerminal::State::after_escape() {
  const RawInput next = read(0);
  const InputEvent escape = KeyEvent(KeyPress{Key::Escape});
  if (next.kind == RawInput::Kind::Nothing) return escape;
  const bool function_key = next.kind == RawInput::Kind::FunctionKey;
  if (!function_key && (next.code == '[' || next.code == 'O')) return escape_sequence(static_cast<char>(next.code));
  if (function_key && (next.code == KEY_RESIZE || next.code == KEY_MOUSE)) {
    pending = next;
    return escape;
  }
  if (const auto press = keys.lookup(next.code, function_key)) {
    if (press->key == Key::Escape) {
      pending = next;
      return escape;
    }
    InputEvent e = KeyEvent(*press);
    e.alt = true;
    return e;
  }
  if (function_key || IsControlCharacter(next.code)) {
    pending = next;
    return escape;
  }
  InputEvent e = TypedCharacter(next.code);
  e.alt = true;
  return e;
}

// ESC [ or ESC O that curses did not know as a key: the rest of a CSI
// sequence (parameters up to a final byte in @ .. ~) or the one letter of
// an SS3 sequence, decoded here; what is not a key is dropped. Nothing
// after the introducer: it was Alt with '[' or 'O'.
std::optional<InputEvent> CursesTerminal::State::escape_sequence(char introducer) {
  constexpr size_t kLongest = 16;
  std::string sequence(1, introducer);
  while (sequence.size() < kLongest) {
    const RawInput more = read(0);
    if (more.kind != RawInput::Kind::Character || more.code < 0x20 || more.code > 0x7E) {
      if (more.kind != RawInput::Kind::Nothing) pending = more;
      break;
    }
    sequence += static_cast<char>(more.code);
    if (introducer == 'O' || (more.code >= '@' && more.code <= '~')) break;
  }
  if (sequence.size() == 1) {
    InputEvent e = TypedCharacter(introducer);
    e.alt = true;
    return e;
  }
  // Bracketed paste: what comes between the two markers is typed text.
  if (sequence == "[200~" || sequence == "[201~") {
    pasting = sequence == "[200~";
    return std::nullopt;
  }
  if (const auto press = DecodeEscapeSequence(sequence)) return KeyEvent(*press);
  return std::nullopt;
}

std::optional<InputEvent> CursesTerminal::State::mouse() {
  MEVENT report{};
  if (getmouse(&report) != OK) return std::nullopt;
  const int lines = getmaxy(stdscr);
  const int cols = getmaxx(stdscr);
  if (lines < kDesktopRows || cols < kDesktopCols) return std::nullopt;
  InputEvent e = EventOfType(InputEvent::Type::Mouse);
  if (report.bstate & BUTTON1_PRESSED) {
    e.action = MouseAction::Press;
  } else if (report.bstate & BUTTON1_RELEASED) {
    e.action = MouseAction::Release;
  } else if (report.bstate & BUTTON4_PRESSED) {
    e.action = MouseAction::WheelUp;
  } else if (report.bstate & BUTTON5_PRESSED) {
    e.action = MouseAction::WheelDown;
  } else {
    return std::nullopt;
  }
  e.col = report.x - (cols - kDesktopCols) / 2;
  e.row = report.y - (lines - kDesktopRows) / 2;
  return e;
}

// ---------------------------------------------------------------------------

CursesTerminal::CursesTerminal() : state_(std::make_unique<State>()) { state_->start(); }

CursesTerminal::~CursesTerminal() { state_->shut_down(); }

InputEvent CursesTerminal::next_event(int timeout_ms) {
  const int64_t deadline = timeout_ms < 0 ? -1 : NowMs() + timeout_ms;
  for (;;) {
    const int wait = deadline < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, deadline - NowMs()));
    const RawInput in = state_->read(wait);
    if (in.kind == RawInput::Kind::Closed) return EventOfType(InputEvent::Type::Interrupt);
    if (in.kind == RawInput::Kind::Nothing) {
      if (wait >= 0) return EventOfType(InputEvent::Type::Timeout);
      continue;
    }
    auto event = state_->translate(in);
    if (!event) continue;
    // While the terminal is too small the user cannot see the windows, so
    // only a resize or an interrupt gets through.
    const bool blind = getmaxy(stdscr) < kDesktopRows || getmaxx(stdscr) < kDesktopCols;
    if (blind && event->type != InputEvent::Type::Resize && event->type != InputEvent::Type::Interrupt) continue;
    return *event;
  }
}

void CursesTerminal::present(const Screen& screen) {
  state_->last = screen;
  state_->have_last = true;
  state_->draw();
}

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
