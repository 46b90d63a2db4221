#pragma once
// One bin of the histogram: how often one raw value was read and when last.

#include <cstdint>

namespace lr51 {

struct HistogramBin {
  // Readings of this value since the histogram was last emptied. 64 bits: at 8000
  // reports a second one value read 2^32 times takes only six days of a saturated signal.
  std::uint64_t hitCount = 0;
  std::int64_t lastSeenMs = 0;  // latest reading of it, milliseconds since 1970-01-01 UTC
  bool operator==(const HistogramBin&) const = default;
};

// A bin together with its value, as the list and the chart take them in ascending order.
struct HistogramRow {
  std::uint16_t value = 0;
  HistogramBin bin;
  bool operator==(const HistogramRow&) const = default;
};

}  // namespace lr51
