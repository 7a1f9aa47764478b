// SPDX-License-Identifier: MIT
#include "editor/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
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

// The power of ten of the mantissa's leading digit, roughly: positive when it
// has digits before the point, to tell an overflow from an underflow.
int64_t LeadingMagnitude(const std::string& mantissa) {
  const size_t first = mantissa.find_first_not_of("0.");
  if (first == std::string::npos) return 0;
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  return first < point ? static_cast<int64_t>(point - first) : -static_cast<int64_t>(first - point - 1);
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

  const std::string number = mantissa + "e" + std::to_string(exponent);
  double value = 0.0;
  const auto parsed = std::from_chars(number.data(), number.data() + number.size(), value);
  if (parsed.ec == std::errc::result_out_of_range)
    value = LeadingMagnitude(mantissa) + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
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
