#pragma once
// A clock that stands still until the test moves it; thread-safe.

#include <mutex>

#include "shell/ToolContext.h"

namespace lr51 {

class ManualClock final : public Clock {
 public:
  // Starts at `now` (default: 2025-03-07 13:05:09 UTC, 14:05:09 in Berlin) and a
  // steady time of one hour.
  ManualClock();
  explicit ManualClock(std::chrono::system_clock::time_point now);

  std::chrono::system_clock::time_point Now() const override;
  std::chrono::steady_clock::time_point SteadyNow() const override;

  void Set(std::chrono::system_clock::time_point now);  // the steady time is kept
  void Advance(std::chrono::nanoseconds step);          // moves both clocks

 private:
  mutable std::mutex mutex_;
  std::chrono::system_clock::time_point now_;
  std::chrono::steady_clock::time_point steady_;
};

}  // namespace lr51
