// SPDX-License-Identifier: MIT
#include "toolkit/forms/message_box.h"

#include <algorithm>
#include <vector>

#include "toolkit/forms/key_help.h"
#include "toolkit/forms/session.h"
#include "toolkit/text/fit_text.h"

namespace tk {
namespace {

// Fits a message into a centred window, puts a row of buttons under it and waits for one to be
// chosen. Session::MsgBox seeds a local answer, passes it by reference to BuildMessageBox, then
// hands the finished form to the session and shows it modally. The click and Esc closures write
// that answer and unload the form, which ends the modal loop. The referenced answer must therefore
// outlive the box.
constexpr int kMaxTextWidth = 60;
// The box is seven rows taller than its text, so this limit leaves at least two screen rows free.
constexpr int kMaxTextRows = Screen::kRows - 9;  // frame, blank rows and buttons
constexpr int kButtonWidth = 10;
constexpr int kButtonGap = 2;
constexpr uint8_t kFore = 0;
constexpr uint8_t kBack = 7;

// The order of a list of these matters: it sets button position and tab order, and the last entry
// is also what Esc answers.
struct Choice {
  const char* caption;
  int16_t answer;
  const char* name;  // as F1 names it
};

// Alt is not tested here, so a caller that must tell Alt+arrow from a plain arrow has to check it
// first.
bool IsKey(const InputEvent& e, Key key) { return e.type == InputEvent::Type::Key && e.key == key && !e.ctrl; }

// The focus one button on, or back; it stops at either end, so that a
// held arrow never comes round to the first answer again.
void MoveAmongButtons(Form& box, const std::vector<Control*>& buttons, bool forward) {
  const auto here = std::find(buttons.begin(), buttons.end(), box.focused());
  if (here == buttons.end()) return;
  if (forward && here + 1 != buttons.end()) box.focus(*(here + 1));
  if (!forward && here != buttons.begin()) box.focus(*(here - 1));
}

// F1 in a box: its keys, named by its own buttons.
void ShowQuestionKeys(const std::vector<Choice>& choices) {
  std::string letters;
  std::string answers;
  for (const Choice& choice : choices) {
    const std::string_view caption = choice.caption;
    const size_t amp = caption.find('&');
    if (!letters.empty()) {
      letters += ", ";
      answers += ", ";
    }
    // The access letter follows the ampersand: "&Yes" gives "Y", so three choices list as "Y, N,
    // C".
    letters += caption.substr(amp + 1, 1);
    answers += choice.name;
  }
  const std::string escape = std::string("answer ") + choices.back().name;
  const std::string at_once = answers + ", at once";
  const std::string alt_letters = "Alt+" + letters.substr(0, 1) + (choices.size() > 1 ? ", ..." : "");
  // The table holds string views, so the composed texts are named locals; temporaries would be
  // gone before the window reads them.
  const std::vector<KeyHelpLine> lines{
      {"Left, Right, Up, Down", "move between the buttons"},
      {"Tab, Shift+Tab", "next / previous button"},
      {"Enter, Space", "the focused button"},
      {letters, at_once},
      {alt_letters, "the same"},
      {"Esc", escape},
      {"mouse", "click a button"},
      {"F1, Esc or Enter", "close this window"},
  };
  ShowKeyHelp("Keys of the question", lines);
}

}  // namespace

std::unique_ptr<Form> BuildMessageBox(const std::string& text, int16_t buttons, const std::string& title,
                                      int16_t& answer) {
  // The low byte picks the button set, and a value matching neither test below leaves OK alone.
  const int16_t style = buttons & 0xFF;
  std::vector<Choice> choices{{"&OK", kAnswerOk, "OK"}};
  if (style == kMsgBoxYesNo) choices = {{"&Yes", kAnswerYes, "Yes"}, {"&No", kAnswerNo, "No"}};
  if (style == kMsgBoxYesNoCancel)
    choices = {{"&Yes", kAnswerYes, "Yes"}, {"&No", kAnswerNo, "No"}, {"&Cancel", kAnswerCancel, "Cancel"}};
  const size_t first_focus = (buttons & kMsgBoxDefaultButton2) != 0 && choices.size() > 1 ? 1 : 0;
  // A text too long for the screen gives way in its longest path, so that
  // its end shows; failing that it is cut, so that the buttons always show.
  std::string fitted = text;
  auto lines = WrapWords(fitted, kMaxTextWidth);
  while (static_cast<int>(lines.size()) > kMaxTextRows) {
    // Asks for a full line's width per surplus row: three rows too many request 180 characters.
    // Wrapping again shows whether that was enough.
    const auto excess = static_cast<size_t>((static_cast<int>(lines.size()) - kMaxTextRows) * kMaxTextWidth);
    std::string shorter = ShortenLongestPath(fitted, excess);
    if (shorter == fitted) break;
    fitted = std::move(shorter);
    lines = WrapWords(fitted, kMaxTextWidth);
  }
  if (static_cast<int>(lines.size()) > kMaxTextRows) {
    lines.resize(kMaxTextRows);
    std::string& last = lines.back();
    // Cutting to 57 characters first keeps the line within 60 once the dots are added.
    last = last.substr(0, kMaxTextWidth - 3) + "...";
  }
  std::string shown;
  for (const auto& line : lines) shown += (shown.empty() ? "" : "\n") + line;
  int text_width = 0;
  for (const auto& line : lines) text_width = std::max(text_width, static_cast<int>(line.size()));
  const int buttons_width = static_cast<int>(choices.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
  // The 4 is two blank columns on either side. With 30 columns of text, a short title and three
  // buttons (3 * 12 - 2 = 34), inner is 38 and the framed width 40.
  const int inner = std::max({text_width, buttons_width, static_cast<int>(title.size()) + 2, 20}) + 4;
  const int text_rows = std::max(1, static_cast<int>(lines.size()));
  const int width = inner + 2;
  const int height = text_rows + 7;

  const FormLayout layout{"MsgBox", (Screen::kCols - width) / 2, (Screen::kRows - height) / 2, width, height, kFore,
                      kBack, title.c_str(), FrameStyle::Single, false, false, false,
                      {}, {}, nullptr};
  auto form = std::make_unique<Form>(layout);
  Form* box = form.get();

  const ControlRow label{ControlKind::Label, "Label1", -1, 2, 1, inner - 4, text_rows, kFore, kBack,
                          shown.c_str(), 0, 0};
  box->add(std::make_unique<Label>(*box, label));
  int left = (inner - buttons_width) / 2;
  int16_t tab = 1;
  std::vector<Control*> button_controls;
  for (const Choice& choice : choices) {
    // The buttons share one name, so the index, counted from 0, tells them apart.
    const ControlRow row{ControlKind::CommandButton, "Command1", static_cast<int16_t>(tab - 1), left, text_rows + 2,
                          kButtonWidth, 3, kFore, kBack, choice.caption, tab, 0};
    Control& button = box->add(std::make_unique<CommandButton>(*box, row));
    button_controls.push_back(&button);
    // Unloading from inside the button's own closure works because the session keeps the form
    // object until no dispatch is running.
    button.on_click = [box, &answer, value = choice.answer] {
      answer = value;
      Session::Current().Unload(*box);
    };
    left += kButtonWidth + kButtonGap;
    ++tab;
  }
  const int16_t on_escape = choices.back().answer;
  box->on_escape = [box, &answer, on_escape] {
    answer = on_escape;
    Session::Current().Unload(*box);
  };
  // The closure outlives this function, so it holds its own copies of the button pointers and
  // choices.
  box->on_key = [box, button_controls, choices](const InputEvent& event) {
    if (IsHelpKey(event)) {
      ShowQuestionKeys(choices);
      return true;
    }
    // Leaves Alt combinations to the form's further key handling; this must precede the arrow
    // tests, which ignore Alt.
    if (event.alt) return false;
    const bool back = IsKey(event, Key::Left) || IsKey(event, Key::Up);
    if (!back && !IsKey(event, Key::Right) && !IsKey(event, Key::Down)) return false;
    MoveAmongButtons(*box, button_controls, !back);
    return true;
  };
  // Set before showing, since Show picks the first control in tab order only when none has the
  // focus.
  box->focus(button_controls[first_focus]);
  return form;
}

int16_t Session::MsgBox(const std::string& text, int16_t buttons, const std::string& title) {
  // Starts from the answer Esc would give for the same button set; keep these in step with the
  // last choice in BuildMessageBox.
  int16_t answer = kAnswerOk;
  if ((buttons & 0xFF) == kMsgBoxYesNo) answer = kAnswerNo;
  if ((buttons & 0xFF) == kMsgBoxYesNoCancel) answer = kAnswerCancel;
  Form& box = Adopt(BuildMessageBox(text, buttons, title, answer));
  Show(box, true);
  // Only the local is read here, as the form may already be destroyed once Show returns.
  return answer;
}

}  // namespace tk
