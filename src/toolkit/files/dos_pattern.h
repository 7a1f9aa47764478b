// SPDX-License-Identifier: MIT
#pragma once
// Names as DOS compares them: letters without regard to case (only the ASCII
// letters fold; other bytes compare as they are), and file-name patterns:
// '*' any run of characters, '?' any one character; "*.*" matches every name.
#include <string>
#include <string_view>

namespace tk {

std::string UpperCase(std::string_view text);
// The same in place, for text whose buffer is kept.
void MakeUpperCase(std::string& text);
std::string LowerCase(std::string_view text);
bool SameWithoutCase(std::string_view a, std::string_view b);

bool IsPattern(std::string_view text);
bool MatchesPattern(std::string_view pattern, std::string_view name);

}  // namespace tk
