#include "cli/OptionValues.h"

#include "cmdline/HexNumber.h"

namespace lr51::cli {
namespace {

// More readings than a run at any report rate could gather in a lifetime; keeps the
// index and the counts far from overflow.
constexpr std::uint64_t kMostSamples = 1'000'000'000'000'000ull;
// A year: beyond it a time limit is surely a typing error.
constexpr std::chrono::microseconds kLongestTime = std::chrono::hours(24 * 366);

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::uint64_t> ParseCount(const std::string& text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > kMostSamples) return std::nullopt;
  return value;
}

std::optional<std::chrono::microseconds> ParseDuration(const std::string& text) {
  // Digits, an optional fraction, an optional unit; read without the C library, whose
  // decimal point follows the locale.
  std::size_t i = 0;
  std::uint64_t whole = 0;
  std::uint64_t fraction = 0;  // in millionths
  std::size_t digits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
    if (digits >= 12) return std::nullopt;
    whole = whole * 10 + static_cast<unsigned>(text[i] - '0');
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    std::uint64_t scale = 100000;
    std::size_t fractionDigits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++fractionDigits) {
      fraction += static_cast<unsigned>(text[i] - '0') * scale;
      scale /= 10;
    }
    if (fractionDigits == 0) return std::nullopt;
    digits += fractionDigits;
  }
  if (digits == 0) return std::nullopt;
  const std::string unit = text.substr(i);
  std::uint64_t perUnit = 0;  // microseconds
  if (unit.empty() || unit == "s") {
    perUnit = 1'000'000;
  } else if (unit == "ms") {
    perUnit = 1'000;
  } else if (unit == "min") {
    perUnit = 60'000'000;
  } else if (unit == "h") {
    perUnit = 3'600'000'000ull;
  } else {
    return std::nullopt;
  }
  const long double us = static_cast<long double>(whole) * perUnit +
                         static_cast<long double>(fraction) * perUnit / 1'000'000.0L;
  if (us < 1.0L || us > static_cast<long double>(kLongestTime.count())) return std::nullopt;
  return std::chrono::microseconds(static_cast<std::int64_t>(us));
}

std::optional<int> ParseStage(const std::string& text) {
  if (text.size() != 1 || text[0] < '0' || text[0] > '5') return std::nullopt;
  return text[0] - '0';
}

std::optional<std::uint32_t> ParseSerial(const std::string& text) {
  return SerialNumberOption(text);
}

}  // namespace lr51::cli
