#pragma once
// The instrument a script opened: found as lr51 finds it, and used with lr51's code. Its
// runs (reads, streams, statistics) go through the interfaces opened when it was found;
// every exchange (its information, the stage, the start-up stage) builds a table of its
// own for that instrument and lets it go again, as Gainpick's Set does, so an exchange
// never takes a reading from a run and may be made while a stream runs. The exchanges
// hold the instrument's lock, as every program of the suite does.
//
// Nothing here knows Python: the module shows it to scripts.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "cli/log/LogFormat.h"
#include "cli/run/Acquisition.h"
#include "cli/shared/CliContext.h"
#include "cli/shared/RunSetup.h"
#include "cli/system/SystemAccess.h"
#include "python/binding/Problem.h"

namespace lr51::script {

// Where the messages of lr51's code go for a script: nowhere, they come back as problems.
class NullSink : public cli::OutputSink {
 public:
  bool Write(std::string_view) override { return true; }
  std::string ErrorText() const override { return {}; }
};

// What a script asks of a run.
struct RunRequest {
  cli::RunLimit limit;
  int stage = -1;  // switch to this stage first (-1: keep the instrument's)
  bool autoRange = false;
  bool dark = false;
};

// A run made ready: its settings, and the columns its readings get.
struct PreparedRun {
  cli::RunSettings settings;
  cli::LogFormat format;
  std::uint32_t serialNumber = 0;
};

class InstrumentSession {
 public:
  // The one instrument, or the one with `serial`, on this machine's platforms; empty with
  // the problem when none can be opened.
  static std::shared_ptr<InstrumentSession> Open(std::optional<std::uint32_t> serial,
                                                 Problem& problem);
  // The same on `hid`, which outlives the session (simulated instruments in-process).
  static std::shared_ptr<InstrumentSession> Open(HidPlatform& hid,
                                                 std::optional<std::uint32_t> serial,
                                                 Problem& problem);
  ~InstrumentSession();
  InstrumentSession(const InstrumentSession&) = delete;
  InstrumentSession& operator=(const InstrumentSession&) = delete;

  // The document of lr51 list --json, of every instrument this machine has.
  static std::string ListingJson();

  std::uint32_t SerialNumber() const { return serialNumber_; }

  // lr51 info --json of the instrument.
  Problem InfoJson(std::string& json);
  // The active stage, from a report read now: 0..5, or -1 where its code names none.
  Problem ActiveStage(int& stage);
  // Gainpick's Set: `stage` now and, with `startup`, as the start-up stage.
  Problem SetStage(int stage, bool startup);

  // Makes a run ready (the dark record, the stage table for auto-range) and marks the
  // session as running until Finish(); kInUse while another run has not finished.
  Problem Prepare(const RunRequest& request, PreparedRun& run);
  // The reading loop of lr51 log and stats on the session's interfaces, until its limit
  // or Stop(). Once a run ended because the instrument went away or fell silent, the next
  // one finds it anew.
  cli::RunOutcome Acquire(const PreparedRun& run, const cli::ReadingConsumer& consume);
  // Asks the run to end: it does before its next read, within one read bound.
  void Stop() { stop_.store(true); }
  void Finish();

  // Ends a run and lets go of the interfaces; later calls fail as closed.
  void Close();

 private:
  InstrumentSession(std::unique_ptr<cli::SystemAccess> system, HidPlatform& hid);
  static std::shared_ptr<InstrumentSession> Select(std::shared_ptr<InstrumentSession> session,
                                                   std::optional<std::uint32_t> serial,
                                                   Problem& problem);
  Problem Exchange(DeviceTable& table);  // a table of its own for the instrument
  Problem Reopen();

  std::unique_ptr<cli::SystemAccess> system_;  // none on a platform of the caller's
  HidPlatform& hid_;
  NullSink sink_;
  std::atomic<bool> stop_{false};  // of the run; the context's stop, which exchanges never see set
  cli::CliContext context_;

  std::mutex mutex_;  // guards what follows
  DeviceTable table_;
  std::uint32_t serialNumber_ = 0;
  bool running_ = false;
  bool findAgain_ = false;
  bool closed_ = false;
};

}  // namespace lr51::script
