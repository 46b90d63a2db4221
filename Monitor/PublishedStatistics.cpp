#include "Monitor/PublishedStatistics.h"

namespace lr51 {

bool PublishedStatistics::Post(const Statistics& statistics) {
  std::lock_guard lock(mutex_);
  latest_ = statistics;
  const bool tell = !waiting_;
  waiting_ = true;
  return tell;
}

std::optional<Statistics> PublishedStatistics::Take() {
  std::lock_guard lock(mutex_);
  if (!waiting_) return std::nullopt;
  waiting_ = false;
  return latest_;
}

}  // namespace lr51
