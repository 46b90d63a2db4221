#include "sim/SimConfigFields.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace lr51 {
namespace {

// Decimal, or hexadecimal after 0x; a leading zero does not make it octal.
std::optional<long long> Number(std::string_view text, long long low, long long high) {
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  const std::string s(hex ? text.substr(2) : text);
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, hex ? 16 : 10);
  if (s.empty() || errno != 0 || *end != '\0' || v < low || v > high) return std::nullopt;
  return v;
}

void PutLittle(SimConfigAnswer& a, std::size_t at, std::uint64_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) a[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The photodiode word is stored most significant byte first.
constexpr std::size_t kPhotodiode = 25;

std::uint32_t Photodiode(const SimConfigAnswer& a) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | a[kPhotodiode + i];
  return v;
}

void SetPhotodiode(SimConfigAnswer& a, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i)
    a[kPhotodiode + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

void SetPhotodiodeBits(SimConfigAnswer& a, unsigned shift, unsigned width, std::uint32_t value) {
  const std::uint32_t mask = ((1u << width) - 1u) << shift;
  SetPhotodiode(a, (Photodiode(a) & ~mask) | ((value << shift) & mask));
}

struct LittleField {
  const char* name;
  std::size_t at;
  std::size_t bytes;
  long long low;
  long long high;
};

constexpr LittleField kLittleFields[] = {
    {"word0", 3, 2, 0, 0xFFFF},
    {"word1", 5, 2, 0, 0xFFFF},
    {"word2", 7, 2, 0, 0xFFFF},
    {"word3", 9, 2, 0, 0xFFFF},
    {"word4", 11, 2, 0, 0xFFFF},
    {"erase-count", 17, 2, 0, 0xFFFF},
    {"erase-parameter", 19, 2, 0, 0xFFFF},
    {"date", 21, 4, INT32_MIN, INT32_MAX},
    {"stage0", 29, 2, 0, 0xFFFF},
    {"stage1", 31, 2, 0, 0xFFFF},
    {"stage2", 33, 2, 0, 0xFFFF},
    {"stage3", 35, 2, 0, 0xFFFF},
    {"stage4", 37, 2, 0, 0xFFFF},
    {"stage5", 39, 2, 0, 0xFFFF},
};

struct PhotodiodePart {
  const char* name;
  unsigned shift;
  unsigned width;
};

constexpr PhotodiodePart kParts[] = {
    {"type", 0, 4},
    {"spectrum", 4, 8},
    {"efficiency", 12, 8},
    {"material", 28, 4},
};

std::optional<std::uint32_t> Hex32(std::string_view text) {
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : text) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return std::nullopt;
    v = (v << 4) | static_cast<std::uint32_t>(digit);
  }
  return v;
}

}  // namespace

std::optional<std::string> SetConfigField(SimConfigAnswer& answer, std::string_view field) {
  const auto equals = field.find('=');
  if (equals == std::string_view::npos) return "a field is given as NAME=VALUE";
  const std::string_view name = field.substr(0, equals);
  const std::string_view value = field.substr(equals + 1);
  const std::string refused = std::string(name) + " cannot be " + std::string(value);
  for (const LittleField& f : kLittleFields) {
    if (name != f.name) continue;
    const auto v = Number(value, f.low, f.high);
    if (!v) {
      return refused + " (from " + std::to_string(f.low) + " to " + std::to_string(f.high) + ")";
    }
    PutLittle(answer, f.at, static_cast<std::uint64_t>(*v), f.bytes);
    return std::nullopt;
  }
  for (const PhotodiodePart& p : kParts) {
    if (name != p.name) continue;
    const long long high = (1LL << p.width) - 1;
    const auto v = Number(value, 0, high);
    if (!v) return refused + " (from 0 to " + std::to_string(high) + ")";
    SetPhotodiodeBits(answer, p.shift, p.width, static_cast<std::uint32_t>(*v));
    return std::nullopt;
  }
  if (name == "size") {
    const auto dot = value.find('.');
    const auto units = Number(value.substr(0, dot), 0, 15);
    const auto tenths = dot == std::string_view::npos ? 0 : Number(value.substr(dot + 1), 0, 15);
    if (!units || !tenths) return refused + " (U.T, each from 0 to 15)";
    SetPhotodiodeBits(answer, 24, 4, static_cast<std::uint32_t>(*units));
    SetPhotodiodeBits(answer, 20, 4, static_cast<std::uint32_t>(*tenths));
    return std::nullopt;
  }
  if (name == "serial" || name == "photodiode") {
    const auto v = Hex32(value);
    if (!v) return refused + " (up to 8 hexadecimal digits)";
    if (name == "serial") PutLittle(answer, 13, *v, 4);
    if (name == "photodiode") SetPhotodiode(answer, *v);
    return std::nullopt;
  }
  return "no field " + std::string(name) + " in the configuration";
}

std::optional<SimConfigAnswer> ConfigAnswerFromHex(std::string_view hex) {
  SimConfigAnswer answer{};
  std::size_t at = 0;
  int pending = -1;
  for (char c : hex) {
    if (c == ' ' || c == ':') continue;
    const auto digit = Hex32(std::string_view(&c, 1));
    if (!digit || at == answer.size()) return std::nullopt;
    if (pending < 0) {
      pending = static_cast<int>(*digit);
    } else {
      answer[at++] = static_cast<std::uint8_t>((pending << 4) | static_cast<int>(*digit));
      pending = -1;
    }
  }
  if (at != answer.size() || pending >= 0) return std::nullopt;
  return answer;
}

}  // namespace lr51
