#pragma once
// The instrument's configuration as it answers the read-configuration command, and
// the decoder of the 65 answer bytes. Decoding is total: every 65-byte answer, whatever
// its bytes, gives a record.

#include <array>
#include <cstdint>
#include <span>

namespace lr51 {

inline constexpr std::size_t kParameterReportLength = 65;

struct ConfigRecord {
  std::array<std::uint8_t, kParameterReportLength> raw{};  // the answer as received
  std::uint16_t word0 = 0;  // decoded and kept; no tool uses word0 to word4
  std::uint16_t word1 = 0;
  std::uint16_t word2 = 0;
  std::uint16_t word3 = 0;
  std::uint16_t word4 = 0;
  std::uint32_t serialNumber = 0;
  std::uint16_t eraseCount = 0;
  std::uint16_t eraseParameter = 0;
  std::int32_t productionDate = 0;           // seconds since 1970-01-01 UTC; -1 means no date
  std::uint32_t photodiode = 0;              // packed; see the Photodiode* accessors
  std::array<std::uint16_t, 6> stageCode{};  // one-hot amplification code of stages 0..5

  bool operator==(const ConfigRecord&) const = default;
};

// Decodes a 65-byte answer: 16- and 32-bit fields little-endian, `photodiode` big-endian.
ConfigRecord DecodeConfig(std::span<const std::uint8_t, kParameterReportLength> answer);

// The packed fields of `photodiode` (bit 0 the least significant).
constexpr unsigned PhotodiodeType(std::uint32_t p) { return p & 0xFu; }
constexpr unsigned PhotodiodeSpectrum(std::uint32_t p) {
  return (p >> 4) & 0xFFu;
}  // units of 10 nm
constexpr unsigned PhotodiodeEfficiency(std::uint32_t p) { return (p >> 12) & 0xFFu; }  // percent
constexpr unsigned PhotodiodeSizeTenths(std::uint32_t p) { return (p >> 20) & 0xFu; }
constexpr unsigned PhotodiodeSizeUnits(std::uint32_t p) { return (p >> 24) & 0xFu; }
constexpr unsigned PhotodiodeMaterial(std::uint32_t p) { return (p >> 28) & 0xFu; }

}  // namespace lr51
