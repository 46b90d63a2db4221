#pragma once
// The histogram of raw readings: one bin per distinct 16-bit value, in ascending order of
// value, at most 65536 bins. HistogramThread adds readings while the window thread takes
// copies; every access is serialised by a lock held only for the access itself.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Derezarori/HistogramBin.h"
#include "shell/ToolContext.h"

namespace lr51 {

inline constexpr std::size_t kMaxHistogramBins = 65536;

// The time stamp of a reading: the system time in 100-nanosecond units since 1601-01-01
// UTC divided by 10 000, less the milliseconds between 1601 and 1970.
std::int64_t TimeStampMs(std::chrono::system_clock::time_point now);

class Histogram {
 public:
  // Readings are stamped with `clock`'s system time; the clock must outlive the histogram.
  explicit Histogram(const Clock& clock);
  Histogram(const Histogram&) = delete;
  Histogram& operator=(const Histogram&) = delete;

  // Bins one reading with the current time, taken before the bin is looked up: a new bin
  // starts at count 1, an existing one counts up and takes the new time. Constant time:
  // the bins are a table indexed by value, so the reading thread never waits on a search.
  void AddReading(std::uint16_t reading);

  // Removes every bin.
  void Clear();

  // Replaces `out` with every bin in ascending order of value. The lock is held for the
  // copy only; once `out` has room for 65536 rows it never allocates.
  void Snapshot(std::vector<HistogramRow>& out) const;

  std::size_t BinCount() const;
  std::optional<HistogramBin> Bin(std::uint16_t value) const;

 private:
  static constexpr std::size_t kWordBits = 64;
  const Clock& clock;
  mutable std::mutex mutex;
  // Indexed by value; a bin exists exactly when its bit in present is set.
  std::unique_ptr<HistogramBin[]> bins;
  std::array<std::uint64_t, kMaxHistogramBins / kWordBits> present{};
  std::size_t binCount = 0;
};

// The bin's share of the current run in percent: hitCount x 100.0 / runCount. Bins may
// hold earlier runs too, so single shares above 100 are possible. Not finite for a
// runCount of 0; PercentText has a text for that case.
double Percentage(std::uint64_t hitCount, std::uint64_t runCount);

// The largest count over the rows, starting from 0.
std::uint64_t LargestCount(const std::vector<HistogramRow>& rows);

// A count as the chart's series and scale take it (signed 32-bit): held at the largest
// value they can hold, so that a count beyond it is drawn at the top, not below zero.
std::int32_t ChartValue(std::uint64_t count);

// The chart's valueMax after a tick: the largest count (as the chart takes it) while it
// is above 4095, otherwise the value it had.
std::int32_t NextValueMax(std::int32_t valueMax, std::uint64_t largestCount);

}  // namespace lr51
