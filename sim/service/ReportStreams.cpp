#include "sim/service/ReportStreams.h"

#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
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

}  // namespace

ReportStreams::~ReportStreams() {
  Stop();
  if (handedOverFd_ >= 0) close(handedOverFd_);
}

bool ReportStreams::SetUp(std::string& error) {
  handedOverFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (handedOverFd_ < 0) {
    error = std::string("cannot set up the delivery of reports: ") + std::strerror(errno);
    return false;
  }
  return true;
}

void ReportStreams::Start() {
  if (thread_.joinable()) return;
  {
    std::lock_guard lock(wakeMutex_);
    stop_ = false;
  }
  thread_ = std::thread([this] { Run(); });
  self_ = thread_.get_id();
}

void ReportStreams::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(wakeMutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void ReportStreams::Add(ServiceClient& client) {
  {
    std::lock_guard lock(mutex_);
    clients_.push_back(&client);
  }
  ServiceClient* target = &client;
  // Runs under the instrument's lock: it only marks and wakes. Reports made on the
  // delivery thread itself need no wake-up; it looks at what was queued after each time
  // it makes some.
  auto signal = [this, target] {
    target->queued = true;
    if (std::this_thread::get_id() == self_.load()) {
      queuedHere_ = true;
      return;
    }
    {
      std::lock_guard lock(wakeMutex_);
      queued_ = true;
    }
    wake_.notify_one();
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
  // A thread's timer slack is 50 us by default: each report would come up to that late.
  prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0);
  std::optional<steady_clock::time_point> due = platform_.ProduceDue(steady_clock::now());
  std::unique_lock lock(wakeMutex_);
  while (!stop_) {
    const auto now = steady_clock::now();
    if (due && now >= *due) {
      lock.unlock();
      due = platform_.ProduceDue(now);
      if (queuedHere_.exchange(false)) Deliver();
      lock.lock();
    } else if (queued_) {
      queued_ = false;
      lock.unlock();
      Deliver();
      lock.lock();
    } else if (due) {
      wake_.wait_until(lock, *due);
    } else {
      wake_.wait(lock);
    }
  }
}

void ReportStreams::Deliver() {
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
