#include "shell/SystemClock.h"

#include <QTimer>

namespace lr51 {

std::chrono::system_clock::time_point SystemClock::Now() const {
  return std::chrono::system_clock::now();
}

std::chrono::steady_clock::time_point SystemClock::SteadyNow() const {
  return std::chrono::steady_clock::now();
}

void SystemClock::CallAfter(QObject* receiver, std::chrono::milliseconds delay,
                            std::function<void()> call) {
  // Precise: a coarse timer may end a 1000 ms wait 50 ms early.
  QTimer::singleShot(delay, Qt::PreciseTimer, receiver, std::move(call));
}

}  // namespace lr51
