// SPDX-License-Identifier: MIT
#pragma once
// The DOS palette on a terminal's colours: which of the terminal's colours
// (ANSI numbering: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta,
// 6 cyan, 7 white, 8-15 their bright forms) a desktop colour becomes in 16
// and in 8 colours.
#include <array>
#include <cstdint>

namespace tk {

// DOS order (black blue green cyan red magenta brown grey) to ANSI order.
inline constexpr std::array<uint8_t, 8> kAnsiOfDos{0, 4, 2, 6, 1, 5, 3, 7};

// With 16 colours each desktop colour has its own.
constexpr uint8_t SixteenColour(uint8_t dos) { return static_cast<uint8_t>(kAnsiOfDos[dos & 7] + (dos & 8)); }

// With 8 colours a bright foreground is its dark partner in bold, which
// terminals show in the bright colour.
struct EightColourFore {
  uint8_t colour;
  bool bold;
};
constexpr EightColourFore EightColourForeground(uint8_t dos) { return {kAnsiOfDos[dos & 7], (dos & 8) != 0}; }

// With 8 colours a bright background falls back to its dark partner, but
// for light blue and light red, which the layouts put next to blue and red:
// they become cyan and magenta, so the two stay apart.
constexpr uint8_t EightColourBackground(uint8_t dos) {
  switch (dos) {
    case 9: return 6;
    case 12: return 5;
    default: return kAnsiOfDos[dos & 7];
  }
}

}  // namespace tk
