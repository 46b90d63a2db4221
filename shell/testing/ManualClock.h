#pragma once
// A clock that stands still until the test moves it; thread-safe. Its waits end when the
// test advances it past their end, not when real time passes, so a test can show that
// nothing happens before a wait is over without sleeping through it.

#include <QPointer>
#include <cstdint>
#include <mutex>
#include <vector>

#include "shell/ToolContext.h"
#include "shell/lines/testing/ManualMonotonicClock.h"

namespace lr51 {

class ManualClock final : public Clock {
 public:
  // Starts at `now` (default: 2025-03-07 13:05:09 UTC, 14:05:09 in Berlin) and a
  // steady time of one hour.
  ManualClock();
  explicit ManualClock(std::chrono::system_clock::time_point now);

  std::chrono::system_clock::time_point Now() const override;
  std::chrono::steady_clock::time_point SteadyNow() const override;
  // Posted to the receiver once the steady time has been advanced to the end of `delay`
  // (a delay of 0 at once), in the order of their ends.
  void CallAfter(QObject* receiver, std::chrono::milliseconds delay,
                 std::function<void()> call) override;

  void Set(std::chrono::system_clock::time_point now);  // the steady time is kept
  // Moves both clocks, then posts every call whose wait is over. Advance on the thread of
  // the receivers.
  void Advance(std::chrono::nanoseconds step);
  std::size_t PendingCalls() const;  // waits not over yet
  // How often SteadyNow was asked: a worker that polls the clock has looked at it again
  // once this grows.
  std::uint64_t SteadyReads() const;

 private:
  struct Pending {
    std::chrono::steady_clock::time_point due;
    QPointer<QObject> receiver;
    std::function<void()> call;
  };
  void PostDue();

  mutable std::mutex mutex_;
  std::chrono::system_clock::time_point now_;
  ManualMonotonicClock steady_;
  std::vector<Pending> pending_;  // in the order of their ends
};

}  // namespace lr51
