#pragma once
// Arrivals of simulated interfaces, handed to every watcher. Each watcher is an
// ArrivalSource with an eventfd that becomes readable while arrivals wait for Dispatch.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devicelib/HidPlatform.h"

namespace lr51 {

struct SimArrivalQueue;

class SimArrivals {
 public:
  // nullptr when the descriptor cannot be made.
  std::unique_ptr<ArrivalSource> Watch();
  void Announce(const std::u16string& name);
  std::size_t Waiting();  // announced, not yet dispatched, over every watcher

 private:
  std::mutex mutex_;
  std::vector<std::weak_ptr<SimArrivalQueue>> watchers_;
};

}  // namespace lr51
