#pragma once
// Where the bus service listens and how it takes connections in: a slice at a time, so
// the loop delivers between slices while a burst waits in the backlog, and out of
// descriptors a pause instead of a retry at once, which would spin.

#include <chrono>
#include <functional>
#include <string>

namespace lr51::vbus {

class ServiceListener {
 public:
  using Clock = std::chrono::steady_clock;

  ServiceListener() = default;
  ~ServiceListener();  // closes and removes the socket
  ServiceListener(const ServiceListener&) = delete;
  ServiceListener& operator=(const ServiceListener&) = delete;

  // A non-blocking listening socket at `path` (mode 0600), put in place only once it
  // listens; false with the reason in `error`.
  bool Listen(const std::string& path, std::string& error);
  int Fd() const { return fd_; }

  // Gives up to `most` of the connections that wait, non-blocking, to `take`; the rest
  // stay in the backlog (the socket stays readable). Out of descriptors (or memory) it
  // stops and is Paused() until Resume() or until PausedUntil(), a while that grows each
  // time it happens again.
  void Accept(const std::function<void(int fd)>& take, int most);
  bool Paused() const { return paused_; }
  Clock::time_point PausedUntil() const { return pausedUntil_; }
  void Resume() { paused_ = false; }

 private:
  int fd_ = -1;
  std::string path_;
  bool paused_ = false;
  Clock::time_point pausedUntil_;
  std::chrono::milliseconds backoff_{0};
};

}  // namespace lr51::vbus
