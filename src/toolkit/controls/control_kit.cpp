// SPDX-License-Identifier: MIT
#include "toolkit/controls/control_kit.h"

#include <algorithm>
#include <string>

#include "toolkit/controls/control_owner.h"
#include "toolkit/controls/control_style.h"
#include "toolkit/runtime_error.h"

namespace tk {
namespace {

// Draws a raised button and a percentage gauge, and keeps the gauge's numbers in order. The button
// changes its look with the pressed state inherited from ButtonControl. The gauge's setters check
// first, then store, then go through changed, which raises the event and asks the owner for a
// frame. Painting works out the percentage afresh from the stored numbers.
constexpr uint8_t kShadow = 0xDF;       // upper half block
constexpr uint8_t kShadowRight = 0xDC;  // lower half block
constexpr uint8_t kBar = 0xDB;     // full block
constexpr uint8_t kFocusLeft = 0x10;
constexpr uint8_t kFocusRight = 0x11;

}  // namespace

// ---- MhCommand ----

void MhCommand::paint(Screen& screen, int col, int row, bool focused) const {
  const Rect& b = bounds();
  // A raised face on the first row and a shadow below it; while the mouse
  // holds it down the face is drawn one cell lower and right, on the shadow.
  const int face_row = row + (pressed() && b.height > 1 ? 1 : 0);
  // A button one row high moves only to the right when pressed.
  const int face_col = col + (pressed() ? 1 : 0);
  // The last column is left for the shadow, or for the face when it shifts right.
  const int face_width = b.width - 1;
  const uint8_t fore = Enabled() ? ForeColor() : 8;
  if (b.height > 1 && !pressed()) {
    // Starts at 1 because the shadow lies one cell to the right of the face.
    for (int i = 1; i < b.width; ++i) {
      // The half block covers only part of the cell, so the background already there is kept for
      // the rest. What lies beneath must therefore be painted before the button.
      const Cell& under = screen.at(col + i, row + 1);
      screen.put(col + i, row + 1, kShadow, 0, under.back);
    }
    const Cell& side = screen.at(col + b.width - 1, row);
    screen.put(col + b.width - 1, row, kShadowRight, 0, side.back);
  }
  screen.fill(Rect{face_col, face_row, face_width, 1}, ' ', fore, BackColor());
  // The caption stays one cell clear of both ends, where the focus marks go.
  paint_caption(screen, face_col + 1, face_row, face_width - 2, fore, BackColor(), AccessKeyFore(*this, fore), true);
  if (focused) {
    screen.put(face_col, face_row, kFocusLeft, fore, BackColor());
    screen.put(face_col + face_width - 1, face_row, kFocusRight, fore, BackColor());
    screen.add_attr(Rect{face_col, face_row, face_width, 1}, kAttrFocus);
  }
  if (pressed()) screen.add_attr(Rect{face_col, face_row, face_width, 1}, kAttrPressed);
  FlagIfDisabled(screen, *this, Rect{face_col, face_row, face_width, 1});
}

// ---- MhGauge ----

MhGauge::MhGauge(ControlOwner& owner, const ControlRow& layout) : Control(owner, layout), framed_((layout.flags & kFrameSingle) != 0) {}

namespace {

// Called before anything is stored, so the old range stands. The error is thrown only once the
// user has closed the message.
[[noreturn]] void RefuseRange(ControlOwner& owner) {
  owner.show_message("Min can't be greater than Max", "MhGauge Error!");
  throw RuntimeError(kInvalidPropertyValue);
}

}  // namespace

void MhGauge::SetValue(int16_t value) {
  if (value < min_ || value > max_) throw RuntimeError(kInvalidPropertyValue);
  // Setting the same value again raises no Change and asks for no frame.
  if (value == value_) return;
  value_ = value;
  changed();
}

// Pulls Value down with it: Value 80 becomes 50 when Max drops to 50. All three numbers start at
// 0, so Max has to be raised before a Min or Value above 0 is accepted.
void MhGauge::SetMax(int16_t max) {
  if (max < min_) RefuseRange(owner());
  max_ = max;
  value_ = std::min(value_, max_);
  changed();
}

void MhGauge::SetMin(int16_t min) {
  if (min > max_) RefuseRange(owner());
  min_ = min;
  value_ = std::max(value_, min_);
  changed();
}

void MhGauge::changed() {
  // The handler runs before the frame is asked for, so its own changes can show in it.
  if (on_change) on_change();
  owner().refresh_when_due();
}

void MhGauge::paint(Screen& screen, int col, int row, bool) const {
  const Rect& b = bounds();
  const Rect area{col, row, b.width, b.height};
  screen.fill(area, ' ', ForeColor(), BackColor());
  const int inset = framed_ ? 1 : 0;
  screen.frame(area, framed_ ? FrameStyle::Single : FrameStyle::None, ForeColor(), BackColor());
  const int width = b.width - 2 * inset;
  const int bar_row = row + b.height / 2;
  const int span = max_ - min_;
  // With Min 10, Max 60 and Value 35 this is 25 * 100 / 50 = 50. An empty range would divide by
  // zero, so it counts as 100 only at a Max above 0, else as 0.
  const int percent = span > 0 ? (value_ - min_) * 100 / span : (max_ > 0 && value_ == max_ ? 100 : 0);
  // Rounds down: 50 percent of 20 cells fills 10.
  const int filled = width * percent / 100;
  const std::string label = std::to_string(percent) + "%";
  // In 20 cells "50%" starts at cell 8, so with 10 filled its digits lie on the bar and the '%'
  // lies beyond it.
  const int label_col = (width - static_cast<int>(label.size())) / 2;
  for (int i = 0; i < width; ++i) {
    const bool on_bar = i < filled;
    const int in_label = i - label_col;
    // Label cells replace the bar's block, and those on the bar take its colour 1 as background so
    // that it looks unbroken.
    if (in_label >= 0 && in_label < static_cast<int>(label.size()))
      screen.put(col + inset + i, bar_row, static_cast<uint8_t>(label[static_cast<size_t>(in_label)]),
                 on_bar ? uint8_t{15} : ForeColor(), on_bar ? uint8_t{1} : BackColor());
    else
      screen.put(col + inset + i, bar_row, on_bar ? kBar : ' ', 1, BackColor());
  }
}

}  // namespace tk
