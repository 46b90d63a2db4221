#include "devicelib/ConfigRecord.h"

#include <algorithm>

namespace lr51 {
namespace {

std::uint16_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::uint32_t Be32(std::span<const std::uint8_t> b, std::size_t at) {
  return (static_cast<std::uint32_t>(b[at]) << 24) | (static_cast<std::uint32_t>(b[at + 1]) << 16) |
         (static_cast<std::uint32_t>(b[at + 2]) << 8) | static_cast<std::uint32_t>(b[at + 3]);
}

}  // namespace

ConfigRecord DecodeConfig(std::span<const std::uint8_t, kParameterReportLength> answer) {
  ConfigRecord r;
  std::copy(answer.begin(), answer.end(), r.raw.begin());
  r.word0 = Le16(answer, 3);
  r.word1 = Le16(answer, 5);
  r.word2 = Le16(answer, 7);
  r.word3 = Le16(answer, 9);
  r.word4 = Le16(answer, 11);
  r.serialNumber = Le32(answer, 13);
  r.eraseCount = Le16(answer, 17);
  r.eraseParameter = Le16(answer, 19);
  r.productionDate = static_cast<std::int32_t>(Le32(answer, 21));
  r.photodiode = Be32(answer, 25);
  for (std::size_t k = 0; k < r.stageCode.size(); ++k) r.stageCode[k] = Le16(answer, 29 + 2 * k);
  return r;
}

}  // namespace lr51
