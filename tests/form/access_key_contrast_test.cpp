// SPDX-License-Identifier: MIT
// Every button's access-key letter stands out from its face in every
// colour mode: its contrast ratio against the face, in the terminal colours
// the palette maps both to (xterm's default colours; with 8 colours a bold
// letter shows in the bright colour), is at least 3:1 in 16 and in 8
// colours, its colour differs from the rest of the caption, and it carries
// the access-key flag that a terminal without colours underlines.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "editor/beg.h"
#include "editor/players.h"
#include "toolkit/forms/form.h"
#include "toolkit/forms/message_box.h"
#include "toolkit/forms/session.h"
#include "toolkit/terminal/palette.h"

namespace {

using tk::ControlKind;

struct Rgb {
  double r, g, b;
};

// xterm's default colours, ANSI order.
constexpr std::array<Rgb, 16> kXterm{{{0, 0, 0},       {205, 0, 0},     {0, 205, 0},     {205, 205, 0},
                                      {0, 0, 238},     {205, 0, 205},   {0, 205, 205},   {229, 229, 229},
                                      {127, 127, 127}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                      {92, 92, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}}};

double Luminance(uint8_t ansi) {
  const auto linear = [](double c) {
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const Rgb& c = kXterm[ansi];
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double Contrast(uint8_t a, uint8_t b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The terminal colours of a letter and of its face.
struct ShownColours {
  uint8_t fore;
  uint8_t back;
};

ShownColours InSixteen(const tk::Cell& c) { return {tk::SixteenColour(c.fore), tk::SixteenColour(c.back)}; }

ShownColours InEight(const tk::Cell& c) {
  const tk::EightColourFore fore = tk::EightColourForeground(c.fore);
  return {static_cast<uint8_t>(fore.colour + (fore.bold ? 8 : 0)), tk::EightColourBackground(c.back)};
}

bool IsButton(ControlKind kind) {
  return kind == ControlKind::CommandButton || kind == ControlKind::MhCommand || kind == ControlKind::OptionButton;
}

// Checks every button of the form that has an access key, unfocused and
// focused; returns how many it checked.
int CheckButtons(tk::Form& form, const std::string& window) {
  int checked = 0;
  for (const auto& owned : form.controls()) {
    tk::Control& button = *owned;
    if (!IsButton(button.kind()) || button.access_key() == 0) continue;
    button.SetVisible(true);
    for (const bool focused : {false, true}) {
      if (focused) form.focus(&button);
      tk::Screen screen;
      screen.clear(7, 0);
      form.paint(screen, true);
      const int left = form.client_col() + button.bounds().left;
      const int top = form.client_row() + button.bounds().top;
      const std::string what = window + ": " + button.Caption() + (focused ? " (focused)" : "");
      std::vector<tk::Cell> keys, caption;
      for (int row = top; row < top + button.bounds().height; ++row)
        for (int col = left; col < left + button.bounds().width; ++col) {
          const tk::Cell& cell = screen.at(col, row);
          if (cell.attr & tk::kAttrAccessKey) keys.push_back(cell);
          else if (std::isalpha(cell.ch)) caption.push_back(cell);
        }
      EXPECT_EQ(keys.size(), 1u) << what << ": one flagged letter";
      if (keys.size() != 1 || caption.empty()) return -1;
      const tk::Cell& key = keys.front();
      EXPECT_EQ(std::toupper(key.ch), button.access_key()) << what;
      for (const auto& mode : {InSixteen, InEight}) {
        const ShownColours letter = mode(key);
        const ShownColours rest = mode(caption.front());
        EXPECT_GE(Contrast(letter.fore, letter.back), 3.0)
            << what << ": letter colour " << int{letter.fore} << " on " << int{letter.back};
        EXPECT_NE(letter.fore, rest.fore) << what << ": the letter stands apart from the caption";
      }
      ++checked;
    }
  }
  return checked;
}

TEST(AccessKeyContrast, EveryButtonOfEveryWindowInSixteenAndEightColours) {
  tk::Form opening(kBegForm);
  EXPECT_EQ(CheckButtons(opening, "opening window"), 2);

  tk::Form editor(kPlayersForm);
  EXPECT_EQ(CheckButtons(editor, "editor"), 4) << "Save Player and eXit";

  const struct {
    const char* name;
    int16_t buttons;
    int keyed;
  } boxes[] = {{"OK box", tk::kMsgBoxOk, 1}, {"Yes/No box", tk::kMsgBoxYesNo, 2},
               {"Yes/No/Cancel box", tk::kMsgBoxYesNoCancel, 3}};
  for (const auto& b : boxes) {
    int16_t answer = 0;
    const auto box = tk::BuildMessageBox("Are You Sure You Want To Heal Player?", b.buttons, " System Message ", answer);
    EXPECT_EQ(CheckButtons(*box, b.name), 2 * b.keyed);
  }
}

// A button face of each colour gets a letter colour that passes the same
// test, so that a new window's buttons pass whatever their face: all but
// light blue under a black caption, which no colour can serve in both
// modes (light blue shows as cyan in 8 colours).
TEST(AccessKeyContrast, EveryFaceColourHasAReadableLetterColour) {
  for (uint8_t face = 0; face < 16; ++face)
    for (const uint8_t caption : {uint8_t{0}, uint8_t{15}}) {
      if (face == caption || (face == 8 && caption == 0) || (face == 9 && caption == 0)) continue;
      const tk::ControlRow row{ControlKind::CommandButton, "Command1", -1, 0, 0, 12, 3, caption, face, "&Go", 1, 0};
      const tk::FormLayout layout{"Face", 0, 0, 14, 5, 0, 7, "", tk::FrameStyle::None, false, false, false,
                                  std::span<const tk::ControlRow>(&row, 1), {}, nullptr};
      tk::Form form(layout);
      EXPECT_EQ(CheckButtons(form, "face " + std::to_string(face) + ", caption " + std::to_string(caption)), 2);
    }
}

}  // namespace
