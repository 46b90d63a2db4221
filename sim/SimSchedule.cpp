#include "sim/SimSchedule.h"

#include <algorithm>
#include <cmath>

namespace lr51 {
namespace {

using Seconds = std::chrono::duration<double>;

// After a stall longer than this (a suspended machine, a debugger) the instrument does
// not send the missed reports in one burst; it goes on from now.
constexpr auto kMaxCatchUp = std::chrono::milliseconds(250);

}  // namespace

SimSchedule::SimSchedule(double reportsPerSecond, Clock::time_point start,
                         Clock::duration minInterval)
    : rate_(std::max(reportsPerSecond, 0.001)),
      start_(start),
      minInterval_(minInterval),
      wakeAt_(start) {}

std::uint64_t SimSchedule::TakeDue(Clock::time_point now) {
  const auto sentSpan =
      std::chrono::duration_cast<Clock::duration>(Seconds(static_cast<double>(sent_) / rate_));
  if (now - start_ > sentSpan + kMaxCatchUp) {
    start_ = now - sentSpan;
    wakeAt_ = now;
  }
  const auto due = static_cast<std::uint64_t>(
      std::floor(std::chrono::duration_cast<Seconds>(now - start_).count() * rate_));
  if (due <= sent_) return 0;
  const std::uint64_t count = due - sent_;
  sent_ = due;
  return count;
}

SimSchedule::Clock::time_point SimSchedule::NextBatch(Clock::time_point now) {
  if (now < wakeAt_) return wakeAt_;
  const auto nextReport = start_ + std::chrono::duration_cast<Clock::duration>(
                                       Seconds(static_cast<double>(sent_ + 1) / rate_));
  wakeAt_ = std::max(nextReport, wakeAt_ + minInterval_);
  return wakeAt_;
}

}  // namespace lr51
