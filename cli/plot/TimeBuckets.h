#pragma once
// The readings of a file of any length as at most a few thousand buckets of equal width:
// a bucket twice as wide takes the place of two whenever there would be too many, so one
// pass over the file is enough and what is kept stays small. Gaps are what a log marked
// (gap_s), and, but across a stage switch, the intervals between two readings that are far longer
// than the usual one (ten times the mean of the first thousand) and long enough to be seen (four
// buckets of the end, a pixel and more of the picture): reports come in bursts from
// some sources, and a pause between two bursts is no gap.

#include <cstddef>
#include <vector>

#include "cli/plot/PlotData.h"

namespace lr51::plot {

class TimeBuckets {
 public:
  static constexpr std::size_t kMostBuckets = 4096;

  // A reading (or a row per interval with its band) `t` seconds from the first. With
  // `switched` the log says why none came since the one before (the stage was switched,
  // and the reports that settle were dropped): no gap.
  void Add(double t, double value, double bandMin, double bandMax, bool switched = false);
  // The instrument was away for `seconds` before the reading at `t` (gap_s).
  void MarkGap(double t, double seconds);
  // Everything added, into `data` (span, buckets, gaps, readings).
  void Finish(PlotData& data);

 private:
  struct Point {
    double t, value, bandMin, bandMax;
    bool switched;
  };
  void Place(const Point& p);
  void Halve();

  std::vector<Point> early_;  // kept until the usual interval is known
  double usual_ = 0.0;        // the median interval, once known
  bool settled_ = false;
  double width_ = 0.0;
  std::vector<TimeBucket> buckets_;  // index = start / width
  struct Found {
    double from, to;
    bool marked;  // by the log itself
  };
  std::vector<Found> gaps_;
  bool any_ = false;
  double last_ = 0.0;
  std::uint64_t count_ = 0;
};

}  // namespace lr51::plot
