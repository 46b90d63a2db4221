#pragma once
// A run of a script's instrument on a thread of its own, handing its readings over in
// parts: one part for a read, a part of `chunk` readings at a time for a stream. The
// thread that asked waits for the parts in short slices, free to answer its own signals
// (Ctrl-C) between them, and never blocks the reading loop: a part is handed over as a
// whole, never copied or touched by the reading thread again.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "cli/shared/StageStats.h"
#include "python/binding/InstrumentSession.h"
#include "python/binding/ReadingColumns.h"

namespace lr51::script {

class ReadingRun {
 public:
  // Starts the run made ready by `session.Prepare` (which marked it running); Finish is
  // called when it ends. `chunk` readings a part, or 0 for the whole run in one part.
  // With `backlog`, a run whose parts waiting to be taken hold more readings than that
  // ends, as fallen behind. With `figuresOnly` the run keeps the figures of lr51 stats
  // (Figures()) instead of its readings, and its one part is empty.
  ReadingRun(std::shared_ptr<InstrumentSession> session, PreparedRun run, std::size_t chunk,
             std::size_t backlog = 0, bool figuresOnly = false);
  ~ReadingRun();  // Stop() and Join()
  ReadingRun(const ReadingRun&) = delete;
  ReadingRun& operator=(const ReadingRun&) = delete;

  enum class Next {
    kPart,     // the next part, in `part`
    kEnded,    // the run has ended and every part has been taken; the session is free
    kWaiting,  // neither within the wait
  };
  Next Take(std::chrono::milliseconds wait, ReadingColumns& part);

  // Asks the run to end before its next read; harmless once it has ended.
  void Stop();
  void Join();

  // How the run ended; once Take has said kEnded.
  const cli::RunOutcome& Outcome() const { return outcome_; }
  bool FellBehind() const { return fellBehind_; }    // it ended as its backlog was full
  bool OutOfMemory() const { return outOfMemory_; }  // it ended as a column found no memory
  bool Failed() const { return failed_; }            // the reading loop threw
  const cli::StageStats& Figures() const { return figures_; }  // with figuresOnly
  const PreparedRun& Prepared() const { return run_; }

  std::size_t Chunk() const { return chunk_; }
  std::size_t Backlog() const { return backlog_; }

 private:
  void Run();
  bool Consume(const cli::Reading& reading);
  ReadingColumns NextColumns(std::uint64_t firstIndex) const;

  std::shared_ptr<InstrumentSession> session_;
  const PreparedRun run_;
  const std::size_t chunk_;
  const std::size_t backlog_;
  const bool figuresOnly_;
  const std::optional<cli::StatsDark> statsDark_;

  ReadingColumns current_;  // of the reading thread alone, as are the figures
  cli::StageStats figures_;

  std::mutex mutex_;  // guards what follows
  std::condition_variable changed_;
  std::deque<ReadingColumns> parts_;
  std::size_t waiting_ = 0;  // readings in parts_
  bool ended_ = false;       // the reading loop has returned
  bool finished_ = false;    // ... and the session is free again

  cli::RunOutcome outcome_;
  bool fellBehind_ = false;
  bool outOfMemory_ = false;
  bool failed_ = false;
  std::thread thread_;  // last: starts once everything above is made
};

}  // namespace lr51::script
