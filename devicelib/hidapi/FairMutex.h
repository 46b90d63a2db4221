#pragma once
// A mutex that serves its waiters in the order they came. A reader that loops over
// short slices unlocks and locks again at once; with an ordinary mutex it can win that
// race every time and starve a writer. Here a writer that arrived during a slice is
// served as soon as that slice ends.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace lr51 {

class FairMutex {
 public:
  void lock() {
    std::unique_lock guard(mutex_);
    const std::uint64_t ticket = nextTicket_++;
    turn_.wait(guard, [&] { return serving_ == ticket; });
  }

  void unlock() {
    {
      std::lock_guard guard(mutex_);
      ++serving_;
    }
    turn_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable turn_;
  std::uint64_t nextTicket_ = 0;
  std::uint64_t serving_ = 0;
};

}  // namespace lr51
