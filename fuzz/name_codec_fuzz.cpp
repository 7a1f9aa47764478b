// SPDX-License-Identifier: MIT
// The name fields of a player record: any 13 bytes decode to the text before
// their first zero byte; any text encodes to all 13 bytes whatever the field
// held before, as its first 13 bytes, a zero after the last non-blank and
// blanks behind; decoding that gives the text back without its trailing
// blanks, and encoding what was decoded changes nothing.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/player_file.h"
#include "require.h"

namespace {

using fuzz::Require;
using Field = std::array<uint8_t, kNameWidth>;

void CheckDecode(const Field& field) {
  const std::string text = DecodeName(field);
  const auto zero = std::find(field.begin(), field.end(), uint8_t{0});
  Require(text.size() == static_cast<size_t>(zero - field.begin()), "decoding stops at the first zero byte");
  Require(std::equal(text.begin(), text.end(), field.begin(), [](char c, uint8_t b) { return static_cast<uint8_t>(c) == b; }),
          "decoding keeps every byte as it is");
}

Field Encoded(std::string_view text, uint8_t before) {
  Field field;
  field.fill(before);
  EncodeName(text, field);
  return field;
}

std::string_view TrimmedBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

void CheckEncode(std::string_view text) {
  const Field field = Encoded(text, 0x00);
  Require(field == Encoded(text, 0xFF), "encoding writes all 13 bytes");
  const std::string_view stored = text.substr(0, kNameWidth);
  const std::string_view kept = TrimmedBlanks(stored);
  Require(std::equal(kept.begin(), kept.end(), field.begin(), [](char c, uint8_t b) { return static_cast<uint8_t>(c) == b; }),
          "the text's first 13 bytes are stored, trailing blanks aside");
  if (kept.size() < field.size()) {
    Require(field[kept.size()] == 0, "a zero byte follows the last non-blank");
    Require(std::all_of(field.begin() + static_cast<std::ptrdiff_t>(kept.size()) + 1, field.end(),
                        [](uint8_t b) { return b == ' '; }),
            "blanks fill the field after the zero byte");
  }
  // A zero byte inside the text ends the name there: a text box never holds one.
  if (kept.find('\0') != std::string_view::npos) return;
  Require(DecodeName(field) == kept, "decoding gives the text back without its trailing blanks");
  Require(Encoded(DecodeName(field), 0x55) == field, "encoding what was decoded changes nothing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Field field{};
  std::copy_n(data, std::min(size, field.size()), field.begin());
  CheckDecode(field);
  CheckEncode(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
