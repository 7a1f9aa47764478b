// SPDX-License-Identifier: MIT
#include "toolkit/forms/key_help.h"

#include <algorithm>
#include <memory>

#include "toolkit/forms/session.h"

namespace tk {
namespace {

constexpr uint8_t kFore = 0;
constexpr uint8_t kKeysFore = 1;
constexpr uint8_t kBack = 7;
constexpr int kMargin = 2;  // blank columns inside the frame, either side
constexpr int kGap = 2;     // between the keys and what they do
constexpr int kButtonWidth = 10;

}  // namespace

bool IsHelpKey(const InputEvent& event) {
  return event.type == InputEvent::Type::Key && event.key == Key::F1 && !event.alt && !event.ctrl;
}

void ShowKeyHelp(const std::string& title, std::span<const KeyHelpLine> lines) {
  // The two columns as two labels, a line of each per line of the table.
  std::string keys;
  std::string does;
  int keys_width = 0;
  int does_width = 0;
  for (const KeyHelpLine& line : lines) {
    if (&line != lines.data()) {
      keys += '\n';
      does += '\n';
    }
    keys += line.keys;
    does += line.does;
    keys_width = std::max(keys_width, static_cast<int>(line.keys.size()));
    does_width = std::max(does_width, static_cast<int>(line.does.size()));
  }
  const int rows = std::max(1, static_cast<int>(lines.size()));
  const int inner = std::max({keys_width + kGap + does_width, static_cast<int>(title.size()) + 2, kButtonWidth}) +
                    2 * kMargin;
  // The tables are made to fit the 23 rows and 80 columns every terminal shows.
  const int width = inner + 2;
  const int height = rows + 7;  // frame, a blank row either side of the text, the button
  const FormLayout layout{"KeyHelp", (Screen::kCols - width) / 2, (Screen::kRows - height) / 2, width, height, kFore,
                          kBack, title.c_str(), FrameStyle::Single, false, false, false, {}, {}, nullptr};
  Session& session = Session::Current();
  Form& form = session.Adopt(std::make_unique<Form>(layout));
  Form* help = &form;
  const ControlRow keys_row{ControlKind::Label, "Keys", -1, kMargin, 1, keys_width, rows, kKeysFore, kBack,
                            keys.c_str(), 0, 0};
  form.add(std::make_unique<Label>(form, keys_row));
  const ControlRow does_row{ControlKind::Label, "Does", -1, kMargin + keys_width + kGap, 1, does_width, rows, kFore,
                            kBack, does.c_str(), 0, 0};
  form.add(std::make_unique<Label>(form, does_row));
  const ControlRow ok_row{ControlKind::CommandButton, "OK", -1, (inner - kButtonWidth) / 2, rows + 2, kButtonWidth,
                          3, kFore, kBack, "OK", 1, 0};
  Control& ok = form.add(std::make_unique<CommandButton>(form, ok_row));
  const auto close = [help] { Session::Current().Unload(*help); };
  ok.on_click = close;
  form.on_escape = close;
  form.on_key = [close](const InputEvent& event) {
    if (!IsHelpKey(event)) return false;
    close();
    return true;
  };
  session.Show(form, true);
}

}  // namespace tk
