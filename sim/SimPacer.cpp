#include "sim/SimPacer.h"

#include <algorithm>
#include <cmath>

namespace lr51 {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// Batches are at least this far apart: at 8000 reports a second that is 8 a batch, and
// the thread wakes a thousand times a second at most.
constexpr auto kMinSleep = std::chrono::milliseconds(1);
// After a stall longer than this (a suspended machine, a debugger) the instrument does
// not send the missed reports in one burst; it goes on from now.
constexpr auto kMaxCatchUp = std::chrono::milliseconds(250);

}  // namespace

SimPacer::SimPacer(std::shared_ptr<SimCore> core, double reportsPerSecond)
    : core_(std::move(core)), rate_(std::max(reportsPerSecond, 0.001)) {
  thread_ = std::thread([this] { Run(); });
}

SimPacer::~SimPacer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void SimPacer::Run() {
  auto start = Clock::now();
  // Batches keep to the schedule: each wait is measured from when the last one was meant
  // to end, not from when it did, so a wake-up that comes late shifts no later report.
  auto wakeAt = start;
  std::uint64_t sent = 0;
  std::unique_lock lock(mutex_);
  while (!stop_) {
    const auto now = Clock::now();
    if (now - start > Seconds(static_cast<double>(sent) / rate_) + kMaxCatchUp) {
      start = now - std::chrono::duration_cast<Clock::duration>(
                        Seconds(static_cast<double>(sent) / rate_));
      wakeAt = now;
    }
    const auto due = static_cast<std::uint64_t>(
        std::floor(std::chrono::duration_cast<Seconds>(now - start).count() * rate_));
    if (due > sent) {
      lock.unlock();
      {
        std::lock_guard coreLock(core_->mutex);
        core_->ProduceLocked(due - sent);
      }
      lock.lock();
      sent = due;
    }
    const auto nextReport = start + std::chrono::duration_cast<Clock::duration>(
                                        Seconds(static_cast<double>(sent + 1) / rate_));
    wakeAt = std::max(nextReport, wakeAt + kMinSleep);
    wake_.wait_until(lock, wakeAt, [this] { return stop_; });
  }
}

}  // namespace lr51
