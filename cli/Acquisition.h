#pragma once
// The reading loop shared by log and stats: every report of the measurement interface
// from the start of the run until its limit, Ctrl-C or a failure.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

#include "cli/CliArgs.h"
#include "devicelib/HidPlatform.h"

namespace lr51::cli {

struct Reading {
  std::chrono::system_clock::time_point utc;  // when its read returned
  std::chrono::microseconds elapsed{0};       // since the run's first reading, monotonic
  std::uint64_t index = 0;                    // 0 for the run's first reading
  std::uint8_t code = 0;                      // amplification code of byte 5
  std::uint16_t value = 0;                    // raw value of bytes 1 and 2
};

enum class RunEnd {
  kLimit,           // the number of readings or the time was reached
  kStopped,         // Ctrl-C
  kUnplugged,       // the interface went away
  kSilent,          // no report within the library's wait of 1000 ms
  kWrongLength,     // only reports of another length than 7, for longer than that wait
  kReadFailed,      // any other read failure
  kStageRefused,    // the set-amplification report was not written
  kStageNotTaken,   // reports kept another stage for longer than the wait
  kConsumerFailed,  // whoever takes the readings could not go on
};

struct RunOutcome {
  RunEnd end = RunEnd::kLimit;
  std::uint64_t readings = 0;     // handed to the consumer
  std::uint64_t wrongLength = 0;  // reports of another length than 7, left out
  int readResult = 0;             // the library's code of the read that ended the run
};

using ReadingConsumer = std::function<bool(const Reading&)>;

// Whether reading number `index`, which arrived `elapsed` after the run's first, lies in a
// run of `limit`. The time limit is a half-open interval of that length, and it begins
// half a report period before the first reading: each reading stands in the middle of the
// period it was taken in, the period being the mean interval of the readings so far. So
// at R reports a second a run of T seconds holds T x R readings, also where the reading
// due at the very end arrives a little early or late.
bool WithinTime(std::chrono::microseconds elapsed, std::uint64_t index,
                std::chrono::microseconds limit);

// Reads from `measurementHandle`, from the first report that arrives after the run has
// begun (reports queued before are dropped). With `stage` 0..5 it first switches the
// instrument and starts the run with the first report that carries the new stage. A
// report once read is handed on: the count and the stop request are looked at before
// each read, never after it, so a stop is answered within one read bound. Only a time
// limit is looked at after the read too (WithinTime): a reading that arrives after the
// run's time is not part of it.
RunOutcome Acquire(const DeviceHandle& measurementHandle, const RunLimit& limit, int stage,
                   const std::atomic<bool>& stop, const ReadingConsumer& consume);

}  // namespace lr51::cli
