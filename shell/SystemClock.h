#pragma once
// The system clock and the monotonic clock, as the operating system keeps them.

#include "shell/ToolContext.h"

namespace lr51 {

class SystemClock final : public Clock {
 public:
  std::chrono::system_clock::time_point Now() const override;
  std::chrono::steady_clock::time_point SteadyNow() const override;
  void CallAfter(QObject* receiver, std::chrono::milliseconds delay,
                 std::function<void()> call) override;
};

}  // namespace lr51
