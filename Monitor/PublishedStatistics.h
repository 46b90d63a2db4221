#pragma once
// The worker's latest publication of Actual, Min and Max, on its way to the window thread.
//
// The worker must never wait for the window: the instrument's reports queue up only 63
// deep, and a window thread busy painting would hold a waiting worker long enough to
// lose readings. So the worker leaves its numbers here and goes on reading; the window
// thread takes them when it gets to it. Publications the window has not taken yet are
// replaced by newer ones, as the window system merges redraws.

#include <mutex>
#include <optional>

namespace lr51 {

struct Statistics {
  int actual = 0;
  int minimum = 0;
  int maximum = 0;
  bool operator==(const Statistics&) const = default;
};

class PublishedStatistics {
 public:
  // Worker: leaves the numbers; true when the window thread has to be told (no earlier
  // publication is still waiting for it).
  bool Post(const Statistics& statistics);

  // Window thread: the waiting publication, if any; afterwards none is waiting.
  std::optional<Statistics> Take();

 private:
  std::mutex mutex;  // held only for the copy
  Statistics latest;
  bool waiting = false;
};

}  // namespace lr51
