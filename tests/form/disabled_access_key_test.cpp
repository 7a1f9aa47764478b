// SPDX-License-Identifier: MIT
// A control that is not enabled draws its whole caption dim, its
// access-key letter too: a highlighted letter would offer a key that does
// nothing. Enabled again, the letter stands out once more.
#include <gtest/gtest.h>

#include <cctype>
#include <span>
#include <string>
#include <vector>

#include "toolkit/controls/control_style.h"
#include "toolkit/forms/form.h"

namespace {

using tk::ControlKind;

// Paints a one-button form while the button is disabled and again after it is enabled, and
// compares the colour of the access-key letter with that of the other caption letters. The painter
// gathers both groups of colours from the cells the button covers, telling them apart by the
// access-key flag. The test needs that flag in both states, so a disabled button dims its letter
// but still marks it.
struct CaptionColours {
  std::vector<uint8_t> key;   // the access-key letter's colour (one cell)
  std::vector<uint8_t> rest;  // the other letters'
};

CaptionColours Paint(tk::Form& form, const tk::Control& control) {
  tk::Screen screen;
  // Each call starts from a blank screen, so the second paint can't pick up cells left by the
  // first.
  screen.clear(7, 0);
  form.paint(screen, true);
  CaptionColours out;
  const int left = form.client_col() + control.bounds().left;
  const int top = form.client_row() + control.bounds().top;
  for (int row = top; row < top + control.bounds().height; ++row)
    for (int col = left; col < left + control.bounds().width; ++col) {
      const tk::Cell& cell = screen.at(col, row);
      // The flag is tested first, so the key letter never counts among the rest; spaces are
      // dropped. "Save &Player" gives one key colour, for P, and nine others.
      if (cell.attr & tk::kAttrAccessKey) out.key.push_back(cell.fore);
      else if (std::isalpha(cell.ch)) out.rest.push_back(cell.fore);
    }
  return out;
}

TEST(DisabledAccessKey, TheLetterIsDimWithTheRestOfTheCaption) {
  for (const ControlKind kind : {ControlKind::CommandButton, ControlKind::MhCommand, ControlKind::OptionButton}) {
    for (const uint8_t face : {uint8_t{7}, uint8_t{1}, uint8_t{3}}) {
      const tk::ControlRow row{kind, "Button1", -1, 0, 0, 14, 3, 0, face, "Save &Player", 1, 0};
      // The layout only views the row through a span, so the row has to outlive it.
      const tk::FormLayout layout{"Face", 0, 0, 16, 5, 0, 7, "", tk::FrameStyle::None, false, false, false,
                                  std::span<const tk::ControlRow>(&row, 1), {}, nullptr};
      tk::Form form(layout);
      tk::Control& button = *form.controls().front();
      const std::string what = "kind " + std::to_string(static_cast<int>(kind)) + ", face " + std::to_string(face);

      button.SetEnabled(false);
      const CaptionColours disabled = Paint(form, button);
      // Both lists must be known to hold something before front() is called on them.
      ASSERT_EQ(disabled.key.size(), 1u) << what;
      ASSERT_FALSE(disabled.rest.empty()) << what;
      EXPECT_EQ(disabled.key.front(), disabled.rest.front()) << what << ": the letter keeps its highlight";
      // Equality alone would also pass if the whole caption were highlighted, so the exact dim
      // colour is checked too.
      EXPECT_EQ(disabled.key.front(), tk::kDisabledFore) << what;

      button.SetEnabled(true);
      const CaptionColours enabled = Paint(form, button);
      ASSERT_EQ(enabled.key.size(), 1u) << what;
      ASSERT_FALSE(enabled.rest.empty()) << what;
      EXPECT_NE(enabled.key.front(), enabled.rest.front()) << what << ": enabled, the letter stands out";
    }
  }
}

}  // namespace
