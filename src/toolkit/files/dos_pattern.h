// SPDX-License-Identifier: MIT
#pragma once
// File-name patterns as DOS matches them, letters without regard to case:
// '*' any run of characters, '?' any one character; "*.*" matches every name.
#include <string_view>

namespace tk {

bool IsPattern(std::string_view text);
bool MatchesPattern(std::string_view pattern, std::string_view name);

}  // namespace tk
