// SPDX-License-Identifier: MIT
#include "toolkit/controls/label.h"

#include "toolkit/controls/control_style.h"

namespace tk {

// Paints a static caption, broken into lines at blanks, inside an optional frame; a double frame
// wins when both frame flags are set. paint takes the frame's cells off each side, asks lines()
// for the caption wrapped to the remaining width and draws as many lines as the height allows.
// lines() keeps its last result in mutable members, because painting is const.
Label::Label(ControlOwner& owner, const ControlRow& layout)
    : Control(owner, layout),
      frame_((layout.flags & kFrameDouble) ? FrameStyle::Double
             : (layout.flags & kFrameSingle) ? FrameStyle::Single
                                           : FrameStyle::None) {}

// Gathers words into a line until the next one would pass the width: "one two three" at width 7
// gives "one two" and "three".
std::vector<std::string> WrapWords(std::string_view text, int width) {
  std::vector<std::string> lines;
  // Without this a width of 0 would keep the cutting loop below from ever ending.
  if (width <= 0) return lines;
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\n') {
      // Pushed even when empty, so two line breaks in a row leave a blank line.
      lines.push_back(line);
      line.clear();
      ++i;
      continue;
    }
    if (text[i] == ' ') {
      // Blanks at the start of a line are dropped; those between words are all kept.
      if (!line.empty()) line += ' ';
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
    std::string_view word = text.substr(i, end - i);
    i = end;
    // A word that does not fit on the current line starts a new one; one
    // longer than the whole width is cut into pieces.
    if (static_cast<int>(line.size() + word.size()) > width && !line.empty()) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(line);
      line.clear();
    }
    // The line is empty whenever this loop runs. At width 4 "abcdefghij" gives "abcd" and "efgh",
    // and "ij" starts a line that later words may join.
    while (static_cast<int>(word.size()) > width) {
      lines.emplace_back(word.substr(0, static_cast<size_t>(width)));
      word.remove_prefix(static_cast<size_t>(width));
    }
    line += word;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (!line.empty()) lines.push_back(line);
  return lines;
}

const std::vector<std::string>& Label::lines(int width) const {
  // The result depends on both the caption and the width, so either one changing wraps anew. The
  // returned reference shows the new lines after that.
  if (width != wrapped_width_ || Caption() != wrapped_caption_) {
    wrapped_ = WrapWords(Caption(), width);
    wrapped_caption_ = Caption();
    wrapped_width_ = width;
  }
  return wrapped_;
}

void Label::paint(Screen& screen, int col, int row, bool) const {
  const Rect& b = bounds();
  const Rect area{col, row, b.width, b.height};
  screen.fill(area, ' ', ForeFor(*this), BackColor());
  const int inset = frame_ == FrameStyle::None ? 0 : 1;
  screen.frame(area, frame_, ForeFor(*this), BackColor());
  const int width = b.width - 2 * inset;
  const int rows = b.height - 2 * inset;
  const std::vector<std::string>& wrapped = lines(width);
  for (int i = 0; i < rows && i < static_cast<int>(wrapped.size()); ++i)
    screen.text(col + inset, row + inset + i, wrapped[static_cast<size_t>(i)], ForeFor(*this), BackColor(), width);
  FlagIfDisabled(screen, *this, area);
}

}  // namespace tk
