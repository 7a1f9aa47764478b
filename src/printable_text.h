#pragma once
// Text from file names and arguments made safe to print: it may reach a
// terminal, where a control character would act instead of showing.
#include <string>
#include <string_view>

// UTF-8 text with every control character replaced: C0 controls and DEL by
// their code page 437 glyph, C1 controls and malformed bytes by U+FFFD.
std::string PrintableText(std::string_view text);

// The CP437 bytes of a name field as UTF-8, each byte as its glyph.
std::string Cp437Text(std::string_view bytes);
