// SPDX-License-Identifier: MIT
#pragma once
// A desktop as an SVG picture: the 80 x 25 character cells on a grid of
// fixed cells, each glyph as Unicode text in a monospace font, in the
// 16 colours of the palette, the caret where the screen shows it.
#include <string>
#include <string_view>

#include "toolkit/screen.h"

namespace pictures {

inline constexpr int kCellWidth = 9;    // pixels: 0.6 of the font size, as monospace fonts are
inline constexpr int kCellHeight = 18;  // pixels
inline constexpr int kFontSize = 15;    // pixels

// The picture, titled title (a description for those who cannot see it).
std::string ScreenSvg(const tk::Screen& screen, std::string_view title);

}  // namespace pictures
