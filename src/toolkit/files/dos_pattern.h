// SPDX-License-Identifier: MIT
#pragma once
// File-name patterns as DOS matches them, letters without regard to case:
// '*' any run of characters, '?' any one character; "*.*" matches every name.
#include <string>
#include <string_view>

namespace tk {

bool IsPattern(std::string_view text);
bool MatchesPattern(std::string_view pattern, std::string_view name);

// One pattern matched against many names (a folder's): what kind of pattern
// it is is worked out once, not for every name.
class NamePattern {
 public:
  explicit NamePattern(std::string_view pattern);
  bool matches(std::string_view name) const;

 private:
  enum class Kind { Everything, Ending, General };
  std::string pattern_;  // Ending: '*' then the plain characters the name must end in
  Kind kind_;
};

}  // namespace tk
