// Any serial string an interface reports must read as a defined number. The input bytes
// are taken as UTF-16 units in pairs. The parser is checked against the C library's own
// hexadecimal conversion, which follows the same rule in 64 bits: every unit outside
// ASCII, and NUL, stops the digits as any other non-digit does.

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "devicelib/DeviceTable.h"

namespace {

std::uint32_t Expected(const std::u16string& s) {
  std::string ascii;
  for (char16_t u : s) ascii.push_back(u != 0 && u < 0x80 ? static_cast<char>(u) : 'z');
  const char* p = ascii.c_str();
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const bool negative = *p == '-';
  errno = 0;
  const unsigned long long v = std::strtoull(ascii.c_str(), nullptr, 16);
  constexpr std::uint32_t kAllBits = std::numeric_limits<std::uint32_t>::max();
  if (errno == ERANGE) return kAllBits;
  const unsigned long long magnitude = negative ? 0ULL - v : v;
  if (magnitude > kAllBits) return kAllBits;
  return negative ? static_cast<std::uint32_t>(0u - static_cast<std::uint32_t>(magnitude))
                  : static_cast<std::uint32_t>(magnitude);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string serial;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    serial.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }
  const std::uint32_t number = lr51::ParseSerialNumber(serial);
  if (number != Expected(serial)) std::abort();
  return 0;
}
