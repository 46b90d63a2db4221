#pragma once
// A monotonic clock that stands still until the test moves it; thread-safe, without Qt.
// It counts how often it was read, so that a test knows when a worker that polls it has
// looked again after a move, and can show that nothing happened before a time was reached
// without sleeping through it. ManualClock keeps its monotonic time in one of these.

#include <chrono>
#include <cstdint>
#include <mutex>

#include "shell/lines/MonotonicClock.h"

namespace lr51 {

class ManualMonotonicClock final : public MonotonicClock {
 public:
  // Starts at a steady time of one hour.
  ManualMonotonicClock() = default;

  std::chrono::steady_clock::time_point SteadyNow() const override;  // a read, counted
  std::chrono::steady_clock::time_point Peek() const;                // not counted
  void Advance(std::chrono::nanoseconds step);
  // How often SteadyNow was asked: a worker that polls the clock has looked at it again
  // once this grows.
  std::uint64_t SteadyReads() const;

 private:
  mutable std::mutex mutex_;
  std::chrono::steady_clock::time_point now_{std::chrono::hours(1)};
  mutable std::uint64_t reads_ = 0;
};

}  // namespace lr51
