#include "shell/lines/testing/ManualMonotonicClock.h"

namespace lr51 {

std::chrono::steady_clock::time_point ManualMonotonicClock::SteadyNow() const {
  const std::lock_guard lock(mutex_);
  ++reads_;
  return now_;
}

std::chrono::steady_clock::time_point ManualMonotonicClock::Peek() const {
  const std::lock_guard lock(mutex_);
  return now_;
}

void ManualMonotonicClock::Advance(std::chrono::nanoseconds step) {
  const std::lock_guard lock(mutex_);
  now_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(step);
}

std::uint64_t ManualMonotonicClock::SteadyReads() const {
  const std::lock_guard lock(mutex_);
  return reads_;
}

}  // namespace lr51
