#include "shell/lines/MonotonicClock.h"

namespace lr51 {
namespace {

class SteadyClock final : public MonotonicClock {
 public:
  std::chrono::steady_clock::time_point SteadyNow() const override {
    return std::chrono::steady_clock::now();
  }
};

}  // namespace

const MonotonicClock& SystemMonotonicClock() {
  static const SteadyClock clock;
  return clock;
}

}  // namespace lr51
