#include "Monitor/PublishedStatistics.h"

namespace lr51 {

bool PublishedStatistics::Post(const Statistics& statistics) {
  std::lock_guard lock(mutex);
  latest = statistics;
  const bool tell = !waiting;
  waiting = true;
  return tell;
}

std::optional<Statistics> PublishedStatistics::Take() {
  std::lock_guard lock(mutex);
  if (!waiting) return std::nullopt;
  waiting = false;
  return latest;
}

}  // namespace lr51
