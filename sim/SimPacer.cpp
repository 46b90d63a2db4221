#include "sim/SimPacer.h"

#include <algorithm>

#include "sim/SimSchedule.h"

namespace lr51 {
namespace {

// Batches are at least this far apart: at 8000 reports a second that is 8 a batch, and
// the thread wakes a thousand times a second at most.
constexpr std::chrono::milliseconds kMinSleep{1};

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
  SimSchedule schedule(rate_, SimSchedule::Clock::now(), kMinSleep);
  std::unique_lock lock(mutex_);
  while (!stop_) {
    const auto now = SimSchedule::Clock::now();
    if (const std::uint64_t due = schedule.TakeDue(now); due > 0) {
      lock.unlock();
      {
        std::lock_guard coreLock(core_->mutex);
        core_->ProduceLocked(due);
      }
      lock.lock();
    }
    wake_.wait_until(lock, schedule.NextBatch(now), [this] { return stop_; });
  }
}

}  // namespace lr51
