#pragma once
// What lr51 plot draws of a file, worked out without Qt: the readings over time, reduced
// to a few thousand columns of their minimum, maximum and mean however long the file,
// with the gaps where none arrived; or a histogram.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lr51::plot {

enum class PlotKind { kOverTime, kHistogram };

// The readings of one stretch of time (a column of the picture, or less).
struct TimeBucket {
  double start = 0.0;  // seconds from the first reading
  std::uint64_t count = 0;
  double minimum = 0.0;  // of the readings, or of the bands of rows per interval
  double maximum = 0.0;
  double sum = 0.0;  // of the plotted values (the means of rows per interval)
  double first = 0.0;
  double last = 0.0;
  double Mean() const { return count > 0 ? sum / static_cast<double>(count) : 0.0; }
};

struct Gap {
  double from = 0.0;  // seconds from the first reading
  double to = 0.0;
};

struct PlotData {
  PlotKind kind = PlotKind::kOverTime;
  std::string title;     // the file's name
  std::string subtitle;  // its date, what it holds
  std::string xLabel;
  std::string yLabel;
  bool logarithmic = false;  // the y axis (levels over decades)
  bool band = false;         // rows per interval: the mean, and a band from min to max

  // Over time.
  double span = 0.0;                // seconds from the first reading to the last
  double bucketWidth = 0.0;         // seconds
  std::vector<TimeBucket> buckets;  // in time order, the empty ones left out
  std::vector<Gap> gaps;
  std::uint64_t readings = 0;

  // Histogram: the raw value and how often it was read, in rising order of the value.
  std::vector<std::pair<std::uint32_t, std::uint64_t>> bins;
};

}  // namespace lr51::plot
