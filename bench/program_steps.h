// SPDX-License-Identifier: MIT
#pragma once
// Steps that take the whole program from its opening window into the editor
// on a league in the current directory, on either headless terminal.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "feed_terminal.h"
#include "toolkit/terminal/terminal.h"

namespace bench {

enum class Stage { Opening, Dialog, Editor, Other };

// The window that waits for input now; a message box is Other.
Stage CurrentStage();

// The text in the file dialog's name box.
std::string NameBoxText();

// Replaces the text of the file dialog's name box (which has the focus when
// the dialog opens) with name, without pressing Enter.
template <typename Term>
void TypeInNameBox(Term& terminal, std::string_view name) {
  terminal.key(tk::Key::End);
  for (std::size_t i = NameBoxText().size(); i > 0; --i) terminal.key(tk::Key::Backspace);
  terminal.type(name);
}

// The desktop cell at the middle of a control of the editor window.
struct Cell {
  int col;
  int row;
};
Cell EditorCell(const char* control, int16_t index);

// Runs the program on a feed terminal and opens the league of that name.
// Once the editor waits for input, in_editor is called each time it does:
// it queues the next input, or returns false to end the program. Any other
// window waiting for input (a message box, the dialog a second time) is a
// std::runtime_error. Returns the exit status.
int RunInEditor(const std::string& league_name, const std::function<bool(FeedTerminal&)>& in_editor);

}  // namespace bench
