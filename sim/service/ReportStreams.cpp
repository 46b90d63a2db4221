#include "sim/service/ReportStreams.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

namespace lr51::vbus {
namespace {

using std::chrono::steady_clock;

void Signal(int eventFd) {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(eventFd, &one, sizeof one);
}

void Drain(int eventFd) {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t n = read(eventFd, &count, sizeof count);
}

// Sets `timer` to go off at `at` (steady_clock is CLOCK_MONOTONIC), or not at all.
void Arm(int timer, std::optional<steady_clock::time_point> at) {
  itimerspec when{};
  if (at) {
    // A time not in the future would disarm it: at least the clock's first nanosecond.
    const auto ns = std::max<std::int64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(at->time_since_epoch()).count(), 1);
    when.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    when.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  }
  timerfd_settime(timer, TFD_TIMER_ABSTIME, &when, nullptr);
}

}  // namespace

ReportStreams::~ReportStreams() {
  Stop();
  for (int fd : {epollFd_, timerFd_, queuedFd_, stopFd_, handedOverFd_}) {
    if (fd >= 0) close(fd);
  }
}

bool ReportStreams::SetUp(std::string& error) {
  epollFd_ = epoll_create1(EPOLL_CLOEXEC);
  timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  queuedFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  stopFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  handedOverFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (epollFd_ < 0 || timerFd_ < 0 || queuedFd_ < 0 || stopFd_ < 0 || handedOverFd_ < 0) {
    error = std::string("cannot set up the delivery of reports: ") + std::strerror(errno);
    return false;
  }
  for (int fd : {timerFd_, queuedFd_, stopFd_}) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event);
  }
  return true;
}

void ReportStreams::Start() {
  if (thread_.joinable()) return;
  thread_ = std::thread([this] { Run(); });
  self_ = thread_.get_id();
}

void ReportStreams::Stop() {
  if (!thread_.joinable()) return;
  Signal(stopFd_);
  thread_.join();
  Drain(stopFd_);
}

void ReportStreams::Add(ServiceClient& client) {
  {
    std::lock_guard lock(mutex_);
    clients_.push_back(&client);
  }
  ServiceClient* target = &client;
  // Runs under the instrument's lock: it only marks. Reports made on the delivery thread
  // itself need no wake-up; it looks at what was queued after each time it makes some.
  auto signal = [this, target] {
    target->queued = true;
    queued_ = true;
    if (std::this_thread::get_id() != self_.load() && !signalled_.exchange(true)) {
      Signal(queuedFd_);
    }
  };
  client.stream->SetQueuedListener(signal);
  signal();  // whatever was queued between the open and now
}

void ReportStreams::Remove(ServiceClient& client) {
  std::lock_guard lock(mutex_);
  std::erase(clients_, &client);
}

std::vector<int> ReportStreams::TakeHandedOver() {
  Drain(handedOverFd_);
  std::lock_guard lock(mutex_);
  return std::exchange(handedOver_, {});
}

void ReportStreams::Run() {
  std::array<epoll_event, 4> events{};
  std::optional<steady_clock::time_point> due = platform_.ProduceDue(steady_clock::now());
  // What the timer is set to: max() for not at all, min() for not known (it went off).
  steady_clock::time_point armed = steady_clock::time_point::min();
  for (;;) {
    const steady_clock::time_point wanted = due.value_or(steady_clock::time_point::max());
    if (wanted != armed) {
      Arm(timerFd_, due);
      armed = wanted;
    }
    const int n = epoll_wait(epollFd_, events.data(), static_cast<int>(events.size()), -1);
    if (n < 0 && errno != EINTR) return;
    for (int i = 0; i < n; ++i) {
      const int fd = events[static_cast<std::size_t>(i)].data.fd;
      if (fd == stopFd_) return;
      if (fd == timerFd_) armed = steady_clock::time_point::min();  // set again, and cleared
      if (fd == queuedFd_) {
        // Cleared once it is read, not before: a signal given in between would be read
        // with it and leave the mark set for nothing, and no report would signal again.
        // (A report queued before the mark is cleared is delivered below.)
        Drain(queuedFd_);
        signalled_ = false;
      }
    }
    if (due) {
      const auto now = steady_clock::now();
      if (now >= *due) due = platform_.ProduceDue(now);
    }
    Deliver();
  }
}

void ReportStreams::Deliver() {
  if (!queued_.exchange(false)) return;
  std::lock_guard lock(mutex_);
  for (ServiceClient* client : clients_) {
    if (!client->queued) continue;
    client->TakeStream();
    if (!client->Send()) HandOver(*client);
  }
}

void ReportStreams::HandOver(ServiceClient& client) {
  if (client.handedToLoop.exchange(true)) return;
  handedOver_.push_back(client.Fd());
  Signal(handedOverFd_);
}

}  // namespace lr51::vbus
