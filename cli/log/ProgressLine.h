#pragma once
// How a run of lr51 log goes, on standard error when it is a terminal: the readings written
// and the seconds they span, rewritten in place every quarter of a second. Shown from a
// thread of its own, so that neither the reading loop nor the writer of standard output
// ever waits for the terminal.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "cli/shared/OutputSink.h"

namespace lr51::cli {

class ProgressLine {
 public:
  // Nothing is shown (and no thread started) unless `shown`.
  ProgressLine(OutputSink& terminal, bool shown);
  ~ProgressLine();  // finishes as Finish() does
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // From any one thread: `written` readings are out, the last `elapsed` into the run.
  void Update(std::uint64_t written, std::chrono::microseconds elapsed) {
    written_.store(written, std::memory_order_relaxed);
    elapsedUs_.store(elapsed.count(), std::memory_order_relaxed);
  }
  // A line of its own ("lr51: " and `message`) from any thread while the run goes: above
  // the progress, which is shown anew below it.
  void Say(const std::string& message);
  // Shows the final figures on a line of their own and ends the thread. Harmless twice.
  void Finish();

 private:
  void Run();
  void Show(bool last);

  OutputSink& terminal_;
  std::atomic<std::uint64_t> written_{0};
  std::atomic<std::int64_t> elapsedUs_{0};
  std::mutex mutex_;
  std::mutex writeMutex_;  // one line at a time on the terminal
  std::condition_variable wake_;
  bool finishing_ = false;
  bool shown_ = false;  // set before the thread starts, never changed
  std::thread thread_;
};

}  // namespace lr51::cli
