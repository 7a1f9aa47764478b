#pragma once
// File-name patterns as DOS writes them: '*' any run of characters, '?' any
// one character, compared without regard to case; "*.*" matches every name.
#include <string_view>

namespace tk {

bool IsPattern(std::string_view text);
bool MatchesPattern(std::string_view pattern, std::string_view name);

}  // namespace tk
