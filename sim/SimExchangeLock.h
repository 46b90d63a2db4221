#pragma once
// The exchange lock of a simulated instrument on the in-process platform: held in memory,
// so tests on the simulator touch no file. It excludes the users of one SimPlatform (the
// tables and tools of one test process) from each other; no other process reaches the
// in-process instrument, so none needs to see it. Waiters have it in the order they
// asked, as the file lock's turn has it.

#include <chrono>
#include <memory>
#include <string>

#include "devicelib/HidPlatform.h"

namespace lr51 {

class SimExchangeLock final : public ExchangeLock {
 public:
  SimExchangeLock();

  std::unique_ptr<Hold> Take(std::chrono::milliseconds wait) override;
  std::string Problem() override;

  struct State;  // shared with the holds, which may outlive the lock

 private:
  const std::shared_ptr<State> state_;
};

}  // namespace lr51
