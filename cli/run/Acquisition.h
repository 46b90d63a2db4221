#pragma once
// The reading loop shared by log and stats: every report of the measurement interface
// from the start of the run until its limit, Ctrl-C or a failure; with --reconnect
// across the times the instrument was away, with --auto-range across stage switches.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "cli/run/AutoRange.h"
#include "cli/run/RunInstrument.h"
#include "cli/run/RunLimit.h"
#include "devicelib/RunEnd.h"

namespace lr51::cli {

struct Reading {
  std::chrono::system_clock::time_point utc;  // when its read returned
  std::chrono::microseconds elapsed{0};       // since the run's first reading, monotonic
  std::uint64_t index = 0;                    // 0 for the run's first reading
  std::uint8_t code = 0;                      // amplification code of byte 5
  std::uint16_t value = 0;                    // raw value of bytes 1 and 2
  // The first reading after the instrument came back: how long it was away, from the
  // last reading before (or from when its loss was noticed) to this one. 0 otherwise.
  std::chrono::microseconds gap{0};
  // Reports lost for this reader since the run began (its queue full), as far as known
  // when this reading was read; nothing where the platform cannot know (hidraw).
  std::optional<std::uint64_t> dropped;
};

// Why a run ended, as lr51 tells it; RunOutcome::End() gives it in the words of every
// reading loop.
enum class EndReason {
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
  EndReason reason = EndReason::kLimit;
  std::uint64_t readings = 0;     // handed to the consumer
  std::uint64_t wrongLength = 0;  // reports of another length than 7, left out
  int readResult = 0;             // the library's code of the read that ended the run
  std::uint64_t saturated = 0;    // readings at the top of the range (kSaturatedValue)
  // Reports read and dropped after the run began: those that still carried the old stage
  // after a switch, and the settling reads after a switch or a return.
  std::uint64_t discarded = 0;
  std::uint64_t switches = 0;                   // stage switches of --auto-range
  std::vector<std::chrono::microseconds> gaps;  // each time the instrument was away and came back
  bool endedAway = false;                  // the run ended while it waited for the instrument ...
  std::chrono::microseconds awayAtEnd{0};  // ... which had been away this long
  int stage = -1;  // the stage switched to last (-1: none), for the messages
  // Reports lost for the reader during the run, up to its last reading (those lost before
  // the run began, while nobody read, are none of the run's); nothing where the platform
  // cannot know.
  std::optional<std::uint64_t> dropped;

  // How the run ended: stopped (its limit, Ctrl-C), gone (unplugged, or silent for longer
  // than a read waits) or failed (any other reason).
  RunEnd End() const;
};

struct RunSettings {
  RunLimit limit;
  int stage = -1;                 // --stage K: switch first; -1 keeps the instrument's stage
  bool settleAfterStage = false;  // and drop the settling reads after that first switch too
  bool reconnect = false;
  std::optional<StageExponents> autoRange;  // --auto-range, on this stage table
};

// Gets every reading of the run; false ends the run (kConsumerFailed).
using ReadingConsumer = std::function<bool(const Reading&)>;
// Told the length of each gap once the instrument is back and read again.
using GapListener = std::function<void(std::chrono::microseconds)>;
// Told each time the run begins to wait for the instrument to come back.
using AwayListener = std::function<void()>;

// Whether reading number `index`, which stands `elapsed` after the run's first, lies in a
// run of `limit`. The time limit is a half-open interval of that length, and it begins
// half a report period before the first reading: each reading stands in the middle of the
// period it was taken in, the period being the mean interval of the readings so far. So
// at R reports a second a run of T seconds holds T x R readings, also where the reading
// due at the very end arrives a little early or late. (The reading loop places a reading
// where the period of the readings so far puts it, ReadingPeriod, so that it also holds
// them where the first or the last arrived late.)
bool WithinTime(std::chrono::microseconds elapsed, std::uint64_t index,
                std::chrono::microseconds limit);

// Reads from the instrument's measurement interface, from the first report that arrives
// after the run has begun (reports queued before are dropped). With a stage 0..5 it first
// switches the instrument and starts the run with the first report that carries the new
// stage. A report once read is handed on: the count and the stop request are looked at
// before each read, never after it, so a stop is answered within one read bound. Only a
// time limit is looked at after the read too (WithinTime): a reading that arrives after
// the run's time is not part of it.
//
// With `reconnect`, an instrument that goes away (end of file, or no report within the
// bound) is waited for (RunInstrument::AwaitReturn); once back it is set to the stage it
// had and the settling reads are dropped, and the run goes on. A time limit runs on
// meanwhile. With `autoRange` the run switches as AutoRange says, and drops the settling
// reads after each switch. `awayBegan` is told before each wait for the instrument,
// `gapEnded` with the first reading after it.
RunOutcome Acquire(RunInstrument& instrument, const RunSettings& settings,
                   const std::atomic<bool>& stop, const ReadingConsumer& consume,
                   const GapListener& gapEnded = {}, const AwayListener& awayBegan = {});

}  // namespace lr51::cli
