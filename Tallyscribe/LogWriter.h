#pragma once
// Writes DataThread's readings into the log on a thread of its own. The file is forced to
// the medium once a second, and such a sync can take longer than the few milliseconds of
// reports the operating system holds for a reader (63 reports are 8 ms at 8000 a second);
// if DataThread waited for it, the instrument's newest reports would be dropped. So
// DataThread hands each reading over and goes back to its read at once; the writer takes
// what has arrived every couple of milliseconds (waking for each reading would cost more
// than the writing), and the lines still reach the file one system write each, in order.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/CLineFile.h"

namespace lr51 {

class LogWriter {
 public:
  // Lines go to `file`; `written` grows by one for every line the file took.
  LogWriter(CLineFile& file, std::atomic<std::uint64_t>& written);
  ~LogWriter();  // finishes as Finish() does
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // One reading with the time its read returned. Returns at once, unless the medium has
  // fallen a very long way behind (kMaxPending readings); then it waits for room.
  void Add(std::chrono::system_clock::time_point when, std::uint16_t reading);

  // Writes every reading still waiting, then ends the writer thread. Harmless twice.
  void Finish();

  // How often the writer takes the readings that have arrived, and how many make it
  // come at once.
  static constexpr std::chrono::milliseconds kHandOverPeriod{2};
  static constexpr std::size_t kHandOverBatch = 256;
  // Readings that may wait before Add holds DataThread back: minutes of readings.
  static constexpr std::size_t kMaxPending = 1 << 20;

 private:
  struct Reading {
    std::chrono::system_clock::time_point when;
    std::uint16_t value;
  };
  void Run();
  void Write(const Reading& reading);

  CLineFile& file_;
  std::atomic<std::uint64_t>& written_;
  std::u16string line_;  // reused for every line, writer side only
  std::mutex mutex_;     // held only to hand readings over, never while writing
  std::condition_variable wake_;
  std::condition_variable room_;
  std::vector<Reading> pending_;
  bool finishing_ = false;
  std::thread thread_;  // last: it goes first
};

}  // namespace lr51
