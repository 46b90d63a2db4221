#pragma once
// When a paced instrument sends its reports: at a steady rate, in small batches at least
// `minInterval` apart, catching up by the clock so the rate holds even when a batch comes
// late. Whoever drives it (the producer thread, or the bus service's loop) asks what is
// due and when to ask again.

#include <chrono>
#include <cstdint>

namespace lr51 {

class SimSchedule {
 public:
  using Clock = std::chrono::steady_clock;

  SimSchedule(double reportsPerSecond, Clock::time_point start,
              std::chrono::milliseconds minInterval);

  // How many reports are due by `now` that were not due before; counted as sent.
  std::uint64_t TakeDue(Clock::time_point now);
  // When to ask again, after asking at `now`.
  Clock::time_point NextBatch(Clock::time_point now) const;

 private:
  double rate_;
  Clock::time_point start_;
  std::chrono::milliseconds minInterval_;
  std::uint64_t sent_ = 0;
};

}  // namespace lr51
