#include "cli/plot/TimeBuckets.h"

#include <algorithm>
#include <cmath>

namespace lr51::plot {
namespace {

constexpr std::size_t kEarly = 1000;
constexpr double kGapFactor = 10.0;
constexpr double kSeenBuckets = 4.0;

}  // namespace

void TimeBuckets::Add(double t, double value, double bandMin, double bandMax, bool switched) {
  const Point p{t, value, bandMin, bandMax, switched};
  ++count_;
  if (!settled_) {
    early_.push_back(p);
    if (early_.size() <= kEarly) return;
    // The usual interval: the mean of those of the first readings.
    usual_ = (early_.back().t - early_.front().t) / static_cast<double>(early_.size() - 1);
    settled_ = true;
    // The first buckets are as wide as the first readings need.
    width_ = std::max(early_.back().t - early_.front().t, 1e-6) / (kMostBuckets / 2.0);
    for (const Point& q : early_) Place(q);
    early_.clear();
    early_.shrink_to_fit();
    return;
  }
  Place(p);
}

void TimeBuckets::MarkGap(double t, double seconds) {
  if (seconds > 0) gaps_.push_back({t - seconds, t, true});
}

void TimeBuckets::Place(const Point& p) {
  if (any_ && !p.switched && usual_ > 0 && p.t - last_ > std::max(kGapFactor * usual_, width_)) {
    // Not marked already (gap_s) where it ended.
    const bool marked = std::any_of(gaps_.begin(), gaps_.end(),
                                    [&p](const Found& g) { return std::abs(g.to - p.t) < 1e-9; });
    if (!marked) gaps_.push_back({last_, p.t, false});
  }
  any_ = true;
  last_ = p.t;
  while (p.t >= width_ * static_cast<double>(kMostBuckets)) Halve();
  const auto index = static_cast<std::size_t>(std::max(0.0, p.t) / width_);
  if (buckets_.size() <= index) buckets_.resize(index + 1);
  TimeBucket& b = buckets_[index];
  if (b.count == 0) {
    b.start = static_cast<double>(index) * width_;
    b.minimum = p.bandMin;
    b.maximum = p.bandMax;
    b.first = p.value;
  } else {
    b.minimum = std::min(b.minimum, p.bandMin);
    b.maximum = std::max(b.maximum, p.bandMax);
  }
  b.last = p.value;
  b.sum += p.value;
  ++b.count;
}

void TimeBuckets::Halve() {
  std::vector<TimeBucket> merged((buckets_.size() + 1) / 2);
  for (std::size_t i = 0; i < buckets_.size(); ++i) {
    const TimeBucket& b = buckets_[i];
    if (b.count == 0) continue;
    TimeBucket& m = merged[i / 2];
    if (m.count == 0) {
      m = b;
      m.start = static_cast<double>(i / 2) * width_ * 2;
    } else {
      m.minimum = std::min(m.minimum, b.minimum);
      m.maximum = std::max(m.maximum, b.maximum);
      m.sum += b.sum;
      m.count += b.count;
      m.last = b.last;
    }
  }
  buckets_ = std::move(merged);
  width_ *= 2;
}

void TimeBuckets::Finish(PlotData& data) {
  if (!settled_ && !early_.empty()) {
    // Fewer readings than it takes to be sure of the usual interval: all of them.
    if (early_.size() > 1) {
      usual_ = (early_.back().t - early_.front().t) / static_cast<double>(early_.size() - 1);
    }
    settled_ = true;
    width_ = std::max(early_.back().t - early_.front().t, 1e-6) / (kMostBuckets / 2.0);
    for (const Point& q : early_) Place(q);
    early_.clear();
  }
  data.readings = count_;
  data.span = any_ ? last_ : 0.0;
  data.bucketWidth = width_;
  data.buckets.clear();
  for (const TimeBucket& b : buckets_) {
    if (b.count > 0) data.buckets.push_back(b);
  }
  data.gaps.clear();
  for (const Found& g : gaps_) {
    if (g.marked || g.to - g.from >= kSeenBuckets * width_) data.gaps.push_back({g.from, g.to});
  }
}

}  // namespace lr51::plot
