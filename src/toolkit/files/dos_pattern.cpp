// SPDX-License-Identifier: MIT
#include "toolkit/files/dos_pattern.h"

#include "toolkit/text/ascii_case.h"

namespace tk {

bool IsPattern(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

bool MatchesPattern(std::string_view pattern, std::string_view name) { return NamePattern(pattern).matches(name); }

NamePattern::NamePattern(std::string_view pattern) : pattern_(pattern), kind_(Kind::General) {
  const std::string_view text(pattern_);
  if (text == "*.*" || text == "*") {
    kind_ = Kind::Everything;
  } else if (text.size() > 1 && text.front() == '*' && !IsPattern(text.substr(1))) {
    // The usual pattern, '*' then plain characters ("*.LGE"): the name's
    // end, compared at once.
    kind_ = Kind::Ending;
  }
}

bool NamePattern::matches(std::string_view name) const {
  switch (kind_) {
    case Kind::Everything: return true;
    case Kind::Ending: {
      const std::string_view ending = std::string_view(pattern_).substr(1);
      return name.size() >= ending.size() && SameWithoutCase(name.substr(name.size() - ending.size()), ending);
    }
    case Kind::General: break;
  }
  // Greedy, with no memory of its own: each '*' first takes nothing; on a
  // mismatch the last '*' seen takes one more character and matching goes on
  // after it. A later '*' can cover anything an earlier one would, so going
  // back to the last one is enough.
  const std::string_view pattern(pattern_);
  constexpr size_t kNone = std::string_view::npos;
  size_t p = 0, n = 0, star = kNone, star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_name = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || UpperCaseLetter(pattern[p]) == UpperCaseLetter(name[n]))) {
      ++p;
      ++n;
    } else if (star != kNone) {
      p = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace tk
