#include "Derezarori/Histogram.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace lr51 {
namespace {

using FileTimeUnits = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
constexpr std::int64_t kFileTimeAt1970 = 116'444'736'000'000'000;  // 100 ns units since 1601
constexpr std::int64_t kMsFrom1601To1970 = 11'644'473'600'000;
constexpr std::int32_t kChartValueFloor = 4095;

}  // namespace

std::int64_t TimeStampMs(std::chrono::system_clock::time_point now) {
  // The system clock counts whole 100 ns units; a time between two of them is the earlier.
  const std::int64_t fileTime =
      std::chrono::floor<FileTimeUnits>(now.time_since_epoch()).count() + kFileTimeAt1970;
  return fileTime / 10'000 - kMsFrom1601To1970;
}

Histogram::Histogram(const Clock& clock)
    : clock(clock), bins(std::make_unique<HistogramBin[]>(kMaxHistogramBins)) {}

void Histogram::AddReading(std::uint16_t reading) {
  const std::int64_t stamp = TimeStampMs(clock.Now());
  const std::lock_guard<std::mutex> lock(mutex);
  HistogramBin& bin = bins[reading];
  std::uint64_t& word = present[reading / kWordBits];
  const std::uint64_t bit = std::uint64_t{1} << (reading % kWordBits);
  if ((word & bit) != 0) {
    ++bin.hitCount;
  } else {
    word |= bit;
    bin.hitCount = 1;
    ++binCount;
  }
  bin.lastSeenMs = stamp;
}

void Histogram::Clear() {
  const std::lock_guard<std::mutex> lock(mutex);
  present.fill(0);
  binCount = 0;
}

void Histogram::Snapshot(std::vector<HistogramRow>& out) const {
  out.clear();
  out.reserve(kMaxHistogramBins);  // before the lock: the reading thread never waits on it
  const std::lock_guard<std::mutex> lock(mutex);
  for (std::size_t w = 0; w < present.size(); ++w) {
    for (std::uint64_t word = present[w]; word != 0; word &= word - 1) {
      const auto value = static_cast<std::uint16_t>(
          w * kWordBits + static_cast<std::size_t>(std::countr_zero(word)));
      out.push_back(HistogramRow{value, bins[value]});
    }
  }
}

std::size_t Histogram::BinCount() const {
  const std::lock_guard<std::mutex> lock(mutex);
  return binCount;
}

std::optional<HistogramBin> Histogram::Bin(std::uint16_t value) const {
  const std::lock_guard<std::mutex> lock(mutex);
  if ((present[value / kWordBits] & (std::uint64_t{1} << (value % kWordBits))) == 0) {
    return std::nullopt;
  }
  return bins[value];
}

double Percentage(std::uint64_t hitCount, std::uint64_t runCount) {
  return static_cast<double>(hitCount) * 100.0 / static_cast<double>(runCount);
}

std::uint64_t LargestCount(const std::vector<HistogramRow>& rows) {
  std::uint64_t largest = 0;
  for (const HistogramRow& row : rows) largest = std::max(largest, row.bin.hitCount);
  return largest;
}

std::int32_t ChartValue(std::uint64_t count) {
  constexpr auto kChartTop = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(std::min(count, kChartTop));
}

std::int32_t NextValueMax(std::int32_t valueMax, std::uint64_t largestCount) {
  return largestCount > static_cast<std::uint64_t>(kChartValueFloor) ? ChartValue(largestCount)
                                                                     : valueMax;
}

}  // namespace lr51
