// SPDX-License-Identifier: MIT
#include "editor/number_text.h"

#include <locale.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads text from the front, passing over blanks and tabs.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  // Whether the next character is one of chars.
  bool at(std::string_view chars) {
    skip_blanks();
    return pos_ < text_.size() && chars.find(text_[pos_]) != std::string_view::npos;
  }
  bool at_digit() { return at("0123456789"); }
  char take() { return text_[pos_++]; }

 private:
  void skip_blanks() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
  }
  std::string_view text_;
  size_t pos_ = 0;
};

// Decimal exponents far beyond a double's range all mean the same.
constexpr int64_t kExponentLimit = 100000;

// The C locale, whose decimal point is '.' whatever locale the program runs
// in. Made once; the C library never fails to make it.
locale_t CLocale() {
  static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t{});
  return c;
}

}  // namespace

std::string NumberText(int32_t value) {
  // The blank, then the sign and digits appended to it: putting the blank
  // in front of the digits' string draws a false -Wrestrict warning from
  // GCC 12 in optimised builds.
  std::array<char, 11> digits{};
  const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  std::string text(value >= 0 ? 1 : 0, ' ');
  text.append(digits.data(), written.ptr);
  return text;
}

double Val(std::string_view text) {
  Reader in(text);
  bool negative = false;
  if (in.at("+-")) negative = in.take() == '-';

  std::string mantissa;
  bool digits = false;
  bool point = false;
  for (;;) {
    if (in.at_digit()) {
      mantissa += in.take();
      digits = true;
    } else if (!point && in.at(".")) {
      mantissa += in.take();
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return 0.0;

  int64_t exponent = 0;
  if (in.at("EeDd")) {
    in.take();
    bool exponent_negative = false;
    if (in.at("+-")) exponent_negative = in.take() == '-';
    while (in.at_digit()) exponent = std::min(exponent * 10 + (in.take() - '0'), kExponentLimit);
    if (exponent_negative) exponent = -exponent;
  }

  // strtod_l in the C locale reads the plain digits correctly rounded, as
  // floating-point from_chars would (which not every C++ library has); a
  // number beyond a double's range becomes infinity, one below it 0.
  const std::string number = mantissa + "e" + std::to_string(exponent);
  const double value = ::strtod_l(number.c_str(), nullptr, CLocale());
  return negative ? -value : value;
}

int32_t RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  double whole = std::floor(value);
  const double fraction = value - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  return static_cast<int32_t>(whole);
}

uint8_t TextToByte(std::string_view text) {
  return static_cast<uint8_t>(std::clamp(RoundHalfEven(Val(text)), int32_t{0}, int32_t{255}));
}
