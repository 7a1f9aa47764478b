// SPDX-License-Identifier: MIT
#include "toolkit/forms/message_box.h"

#include <algorithm>
#include <vector>

#include "toolkit/forms/session.h"
#include "toolkit/text/fit_text.h"

namespace tk {
namespace {

// Builds the message box as an ordinary form and runs it as a modal window. The text is wrapped
// and, if need be, shortened first, because the window's size and the places of its buttons follow
// from the wrapped lines. The buttons and Esc write to an answer variable owned by the caller and
// then unload the box, which ends the modal loop, and MsgBox returns that answer.
constexpr int kMaxTextWidth = 60;
constexpr int kMaxTextRows = Screen::kRows - 9;  // frame, blank rows and buttons
constexpr int kButtonWidth = 10;
constexpr int kButtonGap = 2;
constexpr uint8_t kFore = 0;
constexpr uint8_t kBack = 7;

struct Choice {
  const char* caption;
  int16_t answer;
};

}  // namespace

std::unique_ptr<Form> BuildMessageBox(const std::string& text, int16_t buttons, const std::string& title,
                                      int16_t& answer) {
  // Any value of buttons other than the two tested below leaves the single OK button.
  std::vector<Choice> choices{{"OK", kAnswerOk}};
  if (buttons == kMsgBoxYesNo) choices = {{"&Yes", kAnswerYes}, {"&No", kAnswerNo}};
  if (buttons == kMsgBoxYesNoCancel) choices = {{"&Yes", kAnswerYes}, {"&No", kAnswerNo}, {"&Cancel", kAnswerCancel}};
  // A text too long for the screen gives way in its longest path, so that
  // its end shows; failing that it is cut, so that the buttons always show.
  std::string fitted = text;
  auto lines = WrapWords(fitted, kMaxTextWidth);
  while (static_cast<int>(lines.size()) > kMaxTextRows) {
    // Counts each line too many as a full one: three extra lines ask for 180 characters less.
    const auto excess = static_cast<size_t>((static_cast<int>(lines.size()) - kMaxTextRows) * kMaxTextWidth);
    std::string shorter = ShortenLongestPath(fitted, excess);
    // Unchanged text means no path is left to shorten; without this exit the loop would never end.
    if (shorter == fitted) break;
    fitted = std::move(shorter);
    lines = WrapWords(fitted, kMaxTextWidth);
  }
  if (static_cast<int>(lines.size()) > kMaxTextRows) {
    lines.resize(kMaxTextRows);
    std::string& last = lines.back();
    // Keeps at most 57 characters so that the three dots still fit within 60.
    last = last.substr(0, kMaxTextWidth - 3) + "...";
  }
  std::string shown;
  for (const auto& line : lines) shown += (shown.empty() ? "" : "\n") + line;
  int text_width = 0;
  for (const auto& line : lines) text_width = std::max(text_width, static_cast<int>(line.size()));
  // The last button has no gap after it: three buttons take 3 * 12 - 2 = 34 columns.
  const int buttons_width = static_cast<int>(choices.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
  // The 4 gives two blank columns on either side of the widest part. A text 30 wide with a short
  // title gives 34, and the frame makes it 36.
  const int inner = std::max({text_width, buttons_width, static_cast<int>(title.size()) + 2, 20}) + 4;
  const int text_rows = std::max(1, static_cast<int>(lines.size()));
  const int width = inner + 2;
  // The 7 is two frame rows, a blank row above and below the text, and three rows of button.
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
  for (const Choice& choice : choices) {
    // The buttons form a control array, with indexes from 0 and tab indexes from 1.
    const ControlRow row{ControlKind::CommandButton, "Command1", static_cast<int16_t>(tab - 1), left, text_rows + 2,
                          kButtonWidth, 3, kFore, kBack, choice.caption, tab, 0};
    Control& button = box->add(std::make_unique<CommandButton>(*box, row));
    // answer is captured by reference, so the caller's variable must outlive the box.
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
  return form;
}

// The answer starts as the one Esc would give, so it also holds if the box goes away without a
// button or Esc. Show returns only once the box is no longer shown, so the answer is final when it
// is read.
int16_t Session::MsgBox(const std::string& text, int16_t buttons, const std::string& title) {
  int16_t answer = kAnswerOk;
  if (buttons == kMsgBoxYesNo) answer = kAnswerNo;
  if (buttons == kMsgBoxYesNoCancel) answer = kAnswerCancel;
  Form& box = Adopt(BuildMessageBox(text, buttons, title, answer));
  Show(box, true);
  return answer;
}

}  // namespace tk
