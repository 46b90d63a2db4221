#include "shell/testing/ManualClock.h"

#include <QMetaObject>
#include <algorithm>

namespace lr51 {
namespace {
// 2025-03-07 13:05:09 UTC.
constexpr std::chrono::seconds kDefaultNow{1741352709};
}  // namespace

ManualClock::ManualClock() : ManualClock(std::chrono::system_clock::time_point(kDefaultNow)) {}

ManualClock::ManualClock(std::chrono::system_clock::time_point now) : now_(now) {}

std::chrono::system_clock::time_point ManualClock::Now() const {
  const std::lock_guard lock(mutex_);
  return now_;
}

std::chrono::steady_clock::time_point ManualClock::SteadyNow() const { return steady_.SteadyNow(); }

std::uint64_t ManualClock::SteadyReads() const { return steady_.SteadyReads(); }

void ManualClock::CallAfter(QObject* receiver, std::chrono::milliseconds delay,
                            std::function<void()> call) {
  {
    const std::lock_guard lock(mutex_);
    const auto due = steady_.Peek() + delay;
    // After every call that ends at the same time: those were asked for first.
    const auto at = std::upper_bound(pending_.begin(), pending_.end(), due,
                                     [](auto end, const Pending& p) { return end < p.due; });
    pending_.insert(at, Pending{due, receiver, std::move(call)});
  }
  PostDue();
}

void ManualClock::Set(std::chrono::system_clock::time_point now) {
  const std::lock_guard lock(mutex_);
  now_ = now;
}

void ManualClock::Advance(std::chrono::nanoseconds step) {
  {
    const std::lock_guard lock(mutex_);
    now_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(step);
    steady_.Advance(step);
  }
  PostDue();
}

std::size_t ManualClock::PendingCalls() const {
  const std::lock_guard lock(mutex_);
  return pending_.size();
}

void ManualClock::PostDue() {
  std::vector<Pending> due;
  {
    const std::lock_guard lock(mutex_);
    const auto steadyNow = steady_.Peek();
    const auto end = std::find_if(pending_.begin(), pending_.end(),
                                  [&](const Pending& p) { return p.due > steadyNow; });
    due.assign(std::make_move_iterator(pending_.begin()), std::make_move_iterator(end));
    pending_.erase(pending_.begin(), end);
  }
  // Posted, as a timer's end is: the call runs from the receiver's event loop, never
  // inside Advance.
  for (Pending& p : due) {
    if (p.receiver)
      QMetaObject::invokeMethod(p.receiver.data(), std::move(p.call), Qt::QueuedConnection);
  }
}

}  // namespace lr51
