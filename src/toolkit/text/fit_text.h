// SPDX-License-Identifier: MIT
#pragma once
// Fitting a message into the room it has, so that its end (usually the
// reason something failed) always shows: the longest path in it gives way in
// its middle.
#include <cstddef>
#include <string>
#include <string_view>

namespace tk {

// The marker put where characters were left out.
inline constexpr std::string_view kLeftOut = "...";

// word cut to width characters by leaving out its middle.
std::string ShortenInMiddle(std::string_view word, std::size_t width);
// text with its longest path (a word holding a "/") shortened in its middle
// by up to by characters (never below the marker and a character either
// side).
std::string ShortenLongestPath(std::string_view text, std::size_t by);
// text on one line of width characters: the longest path gives way first,
// and only then is the end cut.
std::string FitOneLine(std::string_view text, std::size_t width);

}  // namespace tk
