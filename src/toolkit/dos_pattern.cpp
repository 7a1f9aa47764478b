/*
 * Compares names and matches them against '*' and '?' patterns, folding only ASCII letters, so
 * other bytes must be identical.
 */
#include "toolkit/dos_pattern.h"

#include <algorithm>
#include <vector>

namespace tk {

namespace {

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

bool SameWithoutCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

bool IsPattern(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  // Needed for "*.*": the general matching below would demand a dot and refuse "README".
  if (pattern == "*.*" || pattern == "*") return true;
  // Classic two-row dynamic programme over pattern and name positions.
  std::vector<bool> prev(name.size() + 1, false), row(name.size() + 1, false);
  // prev[j] says whether the pattern read so far matches the name's first j characters; an empty
  // pattern matches only the empty start.
  prev[0] = true;
  for (char p : pattern) {
    row.assign(name.size() + 1, false);
    // A '*' may match nothing, so leading stars keep the empty start matched.
    if (p == '*') row[0] = prev[0];
    for (size_t j = 1; j <= name.size(); ++j) {
      const char n = name[j - 1];
      if (p == '*')
        row[j] = prev[j] || row[j - 1];
      else if (p == '?' || AsciiUpper(p) == AsciiUpper(n))
        row[j] = prev[j - 1];
    }
    prev.swap(row);
  }
  return prev[name.size()];
}

}  // namespace tk
