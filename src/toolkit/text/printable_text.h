// SPDX-License-Identifier: MIT
#pragma once
// Text from file names and arguments made safe to print: it may reach a
// terminal, where a control character would act instead of showing.
#include <string>
#include <string_view>

// UTF-8 text with every control character replaced: C0 controls and DEL by
// their code page 437 glyph, C1 controls and malformed bytes by U+FFFD.
std::string PrintableText(std::string_view text);
