// SPDX-License-Identifier: MIT
#pragma once
// A static text: word-wrapped caption, optional frame.
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/controls/control.h"

namespace tk {

class Label final : public Control {
 public:
  Label(ControlOwner& owner, const ControlRow& layout);
  void paint(Screen& screen, int col, int row, bool focused) const override;

 private:
  // The caption's lines, wrapped again only when the caption or the width
  // changed: a form repaints every label on every keystroke.
  const std::vector<std::string>& lines(int width) const;

  FrameStyle frame_;
  mutable std::string wrapped_caption_;
  mutable int wrapped_width_ = -1;
  mutable std::vector<std::string> wrapped_;
};

// Breaks text into lines of at most width cells at blanks; a word longer than
// the width is cut.
std::vector<std::string> WrapWords(std::string_view text, int width);

}  // namespace tk
