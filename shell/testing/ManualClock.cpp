#include "shell/testing/ManualClock.h"

namespace lr51 {
namespace {
// 2025-03-07 13:05:09 UTC.
constexpr std::chrono::seconds kDefaultNow{1741352709};
}  // namespace

ManualClock::ManualClock() : ManualClock(std::chrono::system_clock::time_point(kDefaultNow)) {}

ManualClock::ManualClock(std::chrono::system_clock::time_point now)
    : now_(now), steady_(std::chrono::hours(1)) {}

std::chrono::system_clock::time_point ManualClock::Now() const {
  const std::lock_guard lock(mutex_);
  return now_;
}

std::chrono::steady_clock::time_point ManualClock::SteadyNow() const {
  const std::lock_guard lock(mutex_);
  return steady_;
}

void ManualClock::Set(std::chrono::system_clock::time_point now) {
  const std::lock_guard lock(mutex_);
  now_ = now;
}

void ManualClock::Advance(std::chrono::nanoseconds step) {
  const std::lock_guard lock(mutex_);
  now_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(step);
  steady_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(step);
}

}  // namespace lr51
