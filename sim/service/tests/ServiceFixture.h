#pragma once
// A BusService on a socket of its own, serving the fixture's SimPlatform on a thread of
// its own, and the waits its tests need.

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devicelib/HidPlatform.h"
#include "sim/SimPlatform.h"
#include "sim/service/BusService.h"

namespace lr51::vbus {

using namespace std::chrono_literals;

// Long enough for a loaded machine or a sanitizer build; a passing test never waits it out.
inline constexpr std::chrono::milliseconds kDeadline = 20s;

// Dispatches arrivals into `names` until it holds `count` of them; false when the deadline
// passes first.
inline bool CollectArrivals(ArrivalSource& arrivals, std::vector<std::u16string>& names,
                            std::size_t count) {
  using std::chrono::steady_clock;
  const auto deadline = steady_clock::now() + kDeadline;
  while (names.size() < count) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now());
    if (left <= 0ms) return false;
    pollfd p{arrivals.PollFd(), POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) > 0)
      arrivals.Dispatch([&](const std::u16string& n) { names.push_back(n); });
  }
  return true;
}

// Polls `condition` every millisecond until it holds; false when the deadline passes.
inline bool Eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class ServiceFixture : public ::testing::Test {
 protected:
  ServiceFixture() {
    char pattern[] = "/tmp/lr51-bus-test-XXXXXX";
    root_ = mkdtemp(pattern);
    socketPath_ = root_ + "/lumenrider51/bus.sock";
  }
  ~ServiceFixture() override {
    StopService();
    std::filesystem::remove_all(root_);
  }

  void StartService(std::size_t maxConnections = 0) {
    service_ = std::make_unique<BusService>(sim_, socketPath_);
    if (maxConnections > 0) service_->SetMaxConnections(maxConnections);
    std::string error;
    ASSERT_TRUE(service_->Start(error)) << error;
    runner_ = std::thread([this] { service_->Run(); });
  }
  void StopService() {
    if (!service_) return;
    service_->Stop();
    runner_.join();
    service_.reset();
  }
  // The figures of the one interface opened for work at `path` (the last one opened).
  ConnectionStats StatsOf(const std::string& path) const {
    ConnectionStats found;
    for (const auto& s : service_->Stats()) {
      if (s.path == path) found = s;
    }
    return found;
  }

  std::string root_;
  std::string socketPath_;
  SimPlatform sim_;
  std::unique_ptr<BusService> service_;
  std::thread runner_;
};

}  // namespace lr51::vbus
