// SPDX-License-Identifier: MIT
#include "program_steps.h"

#include <stdexcept>

#include "editor/players.h"
#include "program.h"
#include "toolkit/forms/form.h"
#include "toolkit/forms/session.h"

namespace bench {

Stage CurrentStage() {
  const tk::Session& session = tk::Session::Current();
  // The order of the tests matters when several of these windows are found at once: a message box
  // over the editor has to give Other, or the callers would send it keys meant for the editor.
  if (session.Find("MsgBox")) return Stage::Other;
  if (session.Find("Players")) return Stage::Editor;
  if (session.Find("FileOpen")) return Stage::Dialog;
  if (session.Find("Beg")) return Stage::Opening;
  return Stage::Other;
}

std::string NameBoxText() {
  const tk::Form* dialog = tk::Session::Current().Find("FileOpen");
  if (!dialog) throw std::logic_error("the file dialog is not open");
  // TypeInNameBox sends one Backspace for each character of this text, so five characters take
  // five.
  return dialog->control("Name").Text();
}

Cell EditorCell(const char* control, int16_t index) {
  const tk::Form& form = Players();
  const tk::Rect& box = form.control(control, index).bounds();
  // Bounds count from the client area, hence the form's offset. The halves round down: a width of
  // 5 adds 2, a width of 1 adds 0.
  return {form.client_col() + box.left + box.width / 2, form.client_row() + box.top + box.height / 2};
}

int RunInEditor(const std::string& league_name, const std::function<bool(FeedTerminal&)>& in_editor) {
  bool name_entered = false;
  FeedTerminal terminal([&](FeedTerminal& t) {
    switch (CurrentStage()) {
      case Stage::Opening:
        t.key(tk::Key::Enter);
        return;
      case Stage::Dialog:
        // Without this flag, a dialog that comes back would get the same name again and again.
        if (name_entered) throw std::runtime_error("the program did not open " + league_name);
        TypeInNameBox(t, league_name);
        t.key(tk::Key::Enter);
        name_entered = true;
        return;
      case Stage::Editor:
        if (!in_editor(t)) tk::Session::Current().End(tk::kExitNormal);
        return;
      case Stage::Other:
        throw std::runtime_error("an unexpected window waits for input");
    }
  });
  return RunQuillmoor(terminal);
}

}  // namespace bench
