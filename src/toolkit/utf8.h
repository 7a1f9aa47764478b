#pragma once
// UTF-8, for typed text and for showing CP437 glyphs as text.
#include <string>
#include <string_view>

namespace tk {

void AppendUtf8(std::string& out, char32_t ch);
// Decodes the character at i and moves i past it; a malformed or cut-off
// sequence decodes as U+FFFD.
char32_t NextUtf8(std::string_view text, size_t& i);

}  // namespace tk
