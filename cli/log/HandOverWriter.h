#pragma once
// Standard output may be a pipe whose reader is slow, or a terminal that is held: a write
// to it can wait for as long as its reader likes. The reading loop must never wait like
// that (the operating system keeps only 63 reports for a reader that falls behind, 8 ms at
// 8000 reports a second), so it hands its readings over to this writer, whose thread
// writes what has arrived every few milliseconds. A file of lr51 log needs none of this:
// the reading loop writes each of its lines itself (NewFile).

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/log/LogFormat.h"
#include "cli/log/ProgressLine.h"
#include "cli/run/Acquisition.h"
#include "cli/shared/OutputSink.h"

namespace lr51::cli {

class HandOverWriter {
 public:
  HandOverWriter(OutputSink& sink, const LogFormat& format, ProgressLine& progress);
  ~HandOverWriter();  // finishes as Finish() does
  HandOverWriter(const HandOverWriter&) = delete;
  HandOverWriter& operator=(const HandOverWriter&) = delete;

  // Called by the reading loop; false once the output has failed or cannot keep up.
  bool Push(const Reading& reading);
  // Lines the reading loop made itself (the rows of intervals), holding `readings`
  // readings, the last `elapsed` into the run. A run pushes lines or readings, not both.
  bool PushLines(std::string_view lines, std::uint64_t readings, std::chrono::microseconds elapsed);
  // Writes what is waiting and ends the thread. Harmless twice.
  void Finish();

  bool Failed() const;
  std::string ErrorText() const;  // why the output failed
  std::uint64_t Written() const;  // readings that went out whole

 private:
  void Run();

  OutputSink& sink_;
  const LogFormat format_;
  ProgressLine& progress_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Reading> waiting_;
  std::string waitingLines_;
  std::uint64_t waitingLineReadings_ = 0;
  std::chrono::microseconds waitingLinesElapsed_{0};
  bool finishing_ = false;
  bool failed_ = false;
  std::string error_;
  std::uint64_t written_ = 0;
  std::thread thread_;
};

}  // namespace lr51::cli
