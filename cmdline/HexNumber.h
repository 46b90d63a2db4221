#pragma once
// Hexadecimal numbers as both programs take them on their command lines: digits only, no
// sign, no blank, no locale.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lr51 {

// 1 to `mostDigits` (at most 8) hexadecimal digits, upper or lower case.
inline std::optional<std::uint32_t> HexNumber(std::string_view text, std::size_t mostDigits) {
  if (text.empty() || text.size() > mostDigits || mostDigits > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(d);
  }
  return value;
}

// A serial number: up to 8 hexadecimal digits, with or without a leading 0x.
inline std::optional<std::uint32_t> SerialNumberOption(std::string_view text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  }
  return HexNumber(text, 8);
}

}  // namespace lr51
