#pragma once
// The monotonic clock behind a seam, for the parts that run without Qt too (the line
// writer's syncs): the system's, or a test's that stands still until it is moved. The
// tools' Clock is one as well.

#include <chrono>

namespace lr51 {

class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  virtual std::chrono::steady_clock::time_point SteadyNow() const = 0;
};

// std::chrono::steady_clock.
const MonotonicClock& SystemMonotonicClock();

}  // namespace lr51
