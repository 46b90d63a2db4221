#include "cli/run/ReadingPeriod.h"

#include <algorithm>
#include <cmath>

namespace lr51::cli {
namespace {

// Corners the edge keeps at the most. Arrivals that lie on a convex curve (a period that
// keeps growing) would make every reading a corner; beyond this the earliest go, but for
// the first, and the edge stays near enough the middle of the run.
constexpr std::size_t kMostCorners = 1024;

}  // namespace

void ReadingPeriod::Add(std::uint64_t index, std::chrono::microseconds elapsed) {
  const Point p{static_cast<double>(index), static_cast<double>(elapsed.count())};
  // A corner that the new point does not leave below the edge is a corner no more.
  while (edge_.size() >= 2) {
    const Point& a = edge_[edge_.size() - 2];
    const Point& b = edge_.back();
    const double turn = (b.index - a.index) * (p.elapsed - a.elapsed) -
                        (b.elapsed - a.elapsed) * (p.index - a.index);
    if (turn > 0) break;
    edge_.pop_back();
  }
  if (edge_.empty() || p.index > edge_.back().index) edge_.push_back(p);
  if (edge_.size() > kMostCorners) edge_.erase(edge_.begin() + 1);
  indexSum_ += p.index;
  ++count_;
}

std::chrono::microseconds ReadingPeriod::At(std::uint64_t index) const {
  // Of the lines below every point, the one with the least distance to them in sum passes
  // through the edge's segment over the mean index.
  const double mean = indexSum_ / static_cast<double>(count_);
  const auto after = std::upper_bound(edge_.begin() + 1, edge_.end() - 1, mean,
                                      [](double x, const Point& c) { return x < c.index; });
  const Point& b = *after;
  const Point& a = *(after - 1);
  const double period = (b.elapsed - a.elapsed) / (b.index - a.index);
  return std::chrono::microseconds(std::llround(static_cast<double>(index) * period));
}

}  // namespace lr51::cli
