// SPDX-License-Identifier: MIT
#include "toolkit/text/ascii_case.h"

#include <algorithm>

namespace tk {

namespace {

// Only 'A' to 'Z' shift: 'G' becomes 'g', while '[' and bytes above 0x7F pass through.
char LowerCaseLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  MakeUpperCase(upper);
  return upper;
}

void MakeUpperCase(std::string& text) {
  for (char& c : text) c = UpperCaseLetter(c);
}

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerCaseLetter(c);
  return lower;
}

bool SameWithoutCase(std::string_view a, std::string_view b) {
  // Sizes go first: this form of std::equal reads as much of b as a holds. Folding letter by
  // letter avoids copying either text.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return UpperCaseLetter(x) == UpperCaseLetter(y);
         });
}

}  // namespace tk
