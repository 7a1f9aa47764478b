// SPDX-License-Identifier: MIT
#pragma once
// Letters compared and changed without regard to case, as DOS does it: only
// the ASCII letters fold; every other byte stays as it is, whatever the locale.
#include <string>
#include <string_view>

namespace tk {

// Inline: a folder's names go through it a byte at a time.
inline char UpperCaseLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string UpperCase(std::string_view text);
// The same in place, for text whose buffer is kept.
void MakeUpperCase(std::string& text);
std::string LowerCase(std::string_view text);
bool SameWithoutCase(std::string_view a, std::string_view b);

}  // namespace tk
