#include "sim/SimArrivals.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace lr51 {

struct SimArrivalQueue {
  explicit SimArrivalQueue(int fd) : eventFd(fd) {}
  ~SimArrivalQueue() { ::close(eventFd); }
  const int eventFd;
  std::mutex mutex;
  std::vector<std::u16string> names;
};

namespace {

class SimArrivalSource : public ArrivalSource {
 public:
  explicit SimArrivalSource(std::shared_ptr<SimArrivalQueue> queue) : queue_(std::move(queue)) {}

  int PollFd() const override { return queue_->eventFd; }

  void Dispatch(const Callback& onArrival) override {
    std::vector<std::u16string> names;
    {
      std::lock_guard lock(queue_->mutex);
      std::uint64_t count = 0;
      // Drains the counter so the descriptor is quiet until the next arrival.
      [[maybe_unused]] const ssize_t r = ::read(queue_->eventFd, &count, sizeof count);
      names.swap(queue_->names);
    }
    // The callback runs without the lock: it may well enumerate and plug things itself.
    for (const std::u16string& name : names) onArrival(name);
  }

 private:
  std::shared_ptr<SimArrivalQueue> queue_;
};

}  // namespace

std::unique_ptr<ArrivalSource> SimArrivals::Watch() {
  const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0) return nullptr;
  auto queue = std::make_shared<SimArrivalQueue>(fd);
  {
    std::lock_guard lock(mutex_);
    std::erase_if(watchers_, [](const auto& w) { return w.expired(); });
    watchers_.push_back(queue);
  }
  return std::make_unique<SimArrivalSource>(std::move(queue));
}

void SimArrivals::Announce(const std::u16string& name) {
  std::lock_guard lock(mutex_);
  for (const auto& weak : watchers_) {
    const auto queue = weak.lock();
    if (!queue) continue;
    std::lock_guard queueLock(queue->mutex);
    queue->names.push_back(name);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t r = ::write(queue->eventFd, &one, sizeof one);
  }
}

std::size_t SimArrivals::Waiting() {
  std::lock_guard lock(mutex_);
  std::size_t waiting = 0;
  for (const auto& weak : watchers_) {
    const auto queue = weak.lock();
    if (!queue) continue;
    std::lock_guard queueLock(queue->mutex);
    waiting += queue->names.size();
  }
  return waiting;
}

}  // namespace lr51
