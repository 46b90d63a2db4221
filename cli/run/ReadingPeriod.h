#pragma once
// The report period as the readings of a run show it. A reading arrives when the
// instrument made it, or later (the reader or the bus was held up: a loaded machine, a
// burst of reports sent together), never earlier. So the period is the slope of the lower
// edge of the readings' arrival times over their index (of the lowest line below them
// all, the one nearest them on average): readings that arrive late do not move it, where
// they would move the mean interval since the first reading by all their lateness, and so
// would a first reading that came late. A reading's place in the run then follows when
// the instrument made it, not when it arrived.

#include <chrono>
#include <cstdint>
#include <deque>

namespace lr51::cli {

class ReadingPeriod {
 public:
  // Reading number `index` of the run (indices grow) arrived `elapsed` after the first.
  void Add(std::uint64_t index, std::chrono::microseconds elapsed);
  // Two readings at least, of two indices.
  bool Known() const { return edge_.size() >= 2; }
  // When reading number `index` was made, after the first: index periods.
  std::chrono::microseconds At(std::uint64_t index) const;

 private:
  struct Point {
    double index;
    double elapsed;  // microseconds
  };
  // The lower edge of the points: its corners, in the order of their index.
  std::deque<Point> edge_;
  double indexSum_ = 0;
  std::uint64_t count_ = 0;
};

}  // namespace lr51::cli
