#pragma once
// When a paced instrument sends its reports: at a steady rate, in batches `minInterval`
// apart at least (each report on its own with none), catching up by the clock so the rate
// holds even when a batch comes late. The batches keep to the schedule: each wait is measured from
// when the last one was meant to end, not from when it did, so a wake-up that comes late shifts no
// later report. Whoever drives it (the producer thread, or the bus service's loop) asks
// what is due and when to ask again.

#include <chrono>
#include <cstdint>

namespace lr51 {

class SimSchedule {
 public:
  using Clock = std::chrono::steady_clock;

  SimSchedule(double reportsPerSecond, Clock::time_point start, Clock::duration minInterval);

  // How many reports are due by `now` that were not due before; counted as sent.
  std::uint64_t TakeDue(Clock::time_point now);
  // When to ask again, after asking at `now`. Asked before that time (the driver woke for
  // something else), it gives the same time again.
  Clock::time_point NextBatch(Clock::time_point now);

 private:
  double rate_;
  Clock::time_point start_;
  Clock::duration minInterval_;
  Clock::time_point wakeAt_;  // when the wait for the next batch is meant to end
  std::uint64_t sent_ = 0;
};

}  // namespace lr51
