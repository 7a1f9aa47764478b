// SPDX-License-Identifier: MIT
#include "toolkit/text/printable_text.h"

#include <cstdint>

#include "toolkit/text/codepage437.h"
#include "toolkit/text/utf8.h"

std::string PrintableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // NextUtf8 moves i itself, so the loop has no step. A malformed byte arrives here as U+FFFD
    // already and passes both tests below unchanged.
    char32_t ch = tk::NextUtf8(text, i);
    if (ch < 0x20 || ch == 0x7F)
      ch = tk::Cp437ToUnicode(static_cast<uint8_t>(ch));
    else if (ch >= 0x80 && ch < 0xA0)
      ch = U'\uFFFD';
    tk::AppendUtf8(out, ch);
  }
  return out;
}
