#include "sim/SimExchangeLock.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace lr51 {

struct SimExchangeLock::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
  std::uint64_t next = 0;             // the number the next to ask gets
  std::deque<std::uint64_t> waiting;  // in the order they asked
};

namespace {

class SimHold final : public ExchangeLock::Hold {
 public:
  explicit SimHold(std::shared_ptr<SimExchangeLock::State> state) : state_(std::move(state)) {}
  ~SimHold() override {
    {
      std::lock_guard lock(state_->mutex);
      state_->held = false;
    }
    state_->changed.notify_all();
  }
  SimHold(const SimHold&) = delete;
  SimHold& operator=(const SimHold&) = delete;

 private:
  const std::shared_ptr<SimExchangeLock::State> state_;
};

}  // namespace

SimExchangeLock::SimExchangeLock() : state_(std::make_shared<State>()) {}

std::unique_ptr<ExchangeLock::Hold> SimExchangeLock::Take(std::chrono::milliseconds wait) {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  const std::uint64_t me = s.next++;
  s.waiting.push_back(me);
  const bool had =
      s.changed.wait_for(lock, wait, [&] { return !s.held && s.waiting.front() == me; });
  s.waiting.erase(std::find(s.waiting.begin(), s.waiting.end(), me));
  if (!had) {
    // The one behind may be first in line now.
    lock.unlock();
    s.changed.notify_all();
    return nullptr;
  }
  s.held = true;
  return std::make_unique<SimHold>(state_);
}

std::string SimExchangeLock::Problem() {
  std::lock_guard lock(state_->mutex);
  if (state_->held) return "another program holds the in-process instrument's lock";
  return {};
}

}  // namespace lr51
