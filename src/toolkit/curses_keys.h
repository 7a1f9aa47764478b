#pragma once
// The one table from curses key codes to toolkit keys. Codes are plain ints
// here so that no curses header reaches the rest of the toolkit.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/terminal.h"

namespace tk {

struct KeyPress {
  Key key = Key::None;
  bool alt = false;
  bool ctrl = false;
  bool operator==(const KeyPress&) const = default;
};

// The terminfo names of the cursor and editing keys pressed with Shift, Alt
// or Ctrl ("kDN3" is Alt+Down). ncurses gives each one the terminal
// describes a key code of its own at start-up.
std::vector<std::string> ExtendedKeyNames();

// A key sequence the terminal description does not name, as xterm and the
// terminals like it send one: the bytes after ESC, a CSI ("[1;3B" is
// Alt+Down, "[4~" End) or SS3 ("OH" Home) sequence. Nothing when it is no
// key the toolkit knows; the terminal drops such a sequence rather than
// letting its bytes pass as typed text.
std::optional<KeyPress> DecodeEscapeSequence(std::string_view after_escape);

class CursesKeyTable {
 public:
  // Adds the code ncurses gave to one of ExtendedKeyNames(); other names are
  // passed over.
  void add_extended(std::string_view name, int code);

  // The key for a code read from curses: a function-key code when
  // function_key (wget_wch returned KEY_CODE_YES), otherwise a character,
  // of which only Enter, Tab, Backspace and Escape are keys. Nothing for
  // codes that are no toolkit key.
  std::optional<KeyPress> lookup(int code, bool function_key) const;

 private:
  std::vector<std::pair<int, KeyPress>> extended_;
};

}  // namespace tk
