#pragma once
// One rebuild of the list and the curve from the histogram: what timer 310 does on every
// tick, and what the end of a run does once more.

#include <atomic>
#include <cstdint>
#include <vector>

#include "Derezarori/CHistogramListModel.h"
#include "Derezarori/Histogram.h"

namespace lr51 {

class CGraph;

struct ShownHistogram {
  std::uint64_t largestCount = 0;
  std::uint64_t runCount = 0;  // the run's readings as the rows were formed
};

// Copies the bins (under the histogram's lock, nothing else), hands them to the list as
// its rows and puts their counts into the chart's series, in ascending order of value.
// The chart keeps only its last (client width - 15) points, so only those are appended:
// the series is the one appending every bin would leave. `scratch` carries the memory
// of the rows from one rebuild to the next. Window thread.
ShownHistogram ShowHistogram(const Histogram& histogram, const std::atomic<std::uint64_t>& runCount,
                             CHistogramListModel& list, CGraph& chart,
                             std::vector<HistogramRow>& scratch);

}  // namespace lr51
