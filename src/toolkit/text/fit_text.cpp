// SPDX-License-Identifier: MIT
#include "toolkit/text/fit_text.h"

#include <algorithm>

namespace tk {
namespace {

// The narrowest a shortened word becomes: the marker with one character
// either side.
constexpr std::size_t kNarrowest = kLeftOut.size() + 2;

}  // namespace

// A word that fits comes back whole. A width below 5 has no room for the marker and a character on
// each side, so the word's front is returned without a marker.
std::string ShortenInMiddle(std::string_view word, std::size_t width) {
  if (word.size() <= width) return std::string(word);
  if (width < kNarrowest) return std::string(word.substr(0, width));
  const std::size_t kept = width - kLeftOut.size();
  // Width 10 keeps 7 characters, 3 from the front and 4 from the back: an odd one goes to the end.
  const std::size_t head = kept / 2;
  return std::string(word.substr(0, head)) + std::string(kLeftOut) +
         std::string(word.substr(word.size() - (kept - head)));
}

std::string ShortenLongestPath(std::string_view text, std::size_t by) {
  std::size_t best_start = 0, best_length = 0;
  for (std::size_t i = 0; i < text.size();) {
    // Without a separator ahead, find_first_of gives npos, which min turns into the text's end.
    const std::size_t end = std::min(text.find_first_of(" \n", i), text.size());
    const bool path = text.substr(i, end - i).find('/') != std::string_view::npos;
    // Strictly longer, so the first of two equally long paths is taken.
    if (path && end - i > best_length) {
      best_start = i;
      best_length = end - i;
    }
    i = end + 1;
  }
  // Also covers a text without a path, and keeps the subtraction below from wrapping around.
  if (best_length <= kNarrowest) return std::string(text);
  const std::size_t width = best_length - std::min(by, best_length - kNarrowest);
  return std::string(text.substr(0, best_start)) + ShortenInMiddle(text.substr(best_start, best_length), width) +
         std::string(text.substr(best_start + best_length));
}

std::string FitOneLine(std::string_view text, std::size_t width) {
  if (text.size() <= width) return std::string(text);
  std::string fitted = ShortenLongestPath(text, text.size() - width);
  // Still too long when the path could not give enough.
  if (fitted.size() > width) fitted.resize(width);
  return fitted;
}

}  // namespace tk
