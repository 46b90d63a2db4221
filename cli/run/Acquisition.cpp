#include "cli/run/Acquisition.h"

#include <utility>

#include "cli/run/ReadingPeriod.h"

#include "devicelib/MeasurementChannel.h"
#include "devicelib/ReadingStep.h"
#include "devicelib/ResultCodes.h"
#include "devicelib/SettlingReads.h"
#include "devicelib/Transport.h"

namespace lr51::cli {

using std::chrono::microseconds;
using std::chrono::steady_clock;

namespace {

microseconds Between(steady_clock::time_point from, steady_clock::time_point to) {
  return std::chrono::duration_cast<microseconds>(to - from);
}

// One run: the state of the loop between its reads.
class ReadingLoop {
 public:
  ReadingLoop(RunInstrument& instrument, const RunSettings& settings, const std::atomic<bool>& stop,
              const ReadingConsumer& consume, const GapListener& gapEnded,
              const AwayListener& awayBegan)
      : instrument_(instrument),
        settings_(settings),
        stop_(stop),
        consume_(consume),
        gapEnded_(gapEnded),
        awayBegan_(awayBegan) {
    if (settings.autoRange) autoRange_.emplace(*settings.autoRange);
  }

  RunOutcome Run();

 private:
  enum class Next { kGoOn, kEnd };

  bool StopAsked() const { return stop_.load(std::memory_order_relaxed); }
  Next End(EndReason reason) {
    outcome_.reason = reason;
    return Next::kEnd;
  }
  bool LimitReached() const;
  bool WithinRunTime(std::uint64_t index, microseconds elapsed) const;
  std::uint64_t NextIndex() const { return outcome_.readings + discardedSinceStart_; }
  void Discard() {
    ++outcome_.discarded;
    if (started_) ++discardedSinceStart_;
  }
  Next SendStage();
  Next Settle();
  Next OnReading(const ReadingStep& step, steady_clock::time_point now);
  Next Count(const ReadingStep& step, steady_clock::time_point now);
  Next OnFailedRead(const ReadingStep& step, steady_clock::time_point now);
  Next Lost(EndReason why, int result);
  // What the platform lost for the run's reader so far: before this handle, and on it
  // since it was taken up.
  std::optional<std::uint64_t> DroppedSoFar() const;
  void TakeUp(DeviceHandle handle);

  RunInstrument& instrument_;
  const RunSettings& settings_;
  const std::atomic<bool>& stop_;
  const ReadingConsumer& consume_;
  const GapListener& gapEnded_;
  const AwayListener& awayBegan_;
  std::optional<AutoRange> autoRange_;

  RunOutcome outcome_;
  DeviceHandle handle_;
  std::optional<std::uint64_t> droppedBefore_{0};  // on the handles before this one
  std::optional<std::uint64_t> droppedAtTakeUp_;   // the handle's count when taken up
  bool started_ = false;
  steady_clock::time_point start_{};
  steady_clock::time_point lastReading_{};
  steady_clock::time_point lastWhole_{};
  std::uint64_t discardedSinceStart_ = 0;
  ReadingPeriod period_;  // of the readings since the start, while the instrument stays
  int stage_ = -1;        // the stage the run is at, or wants to be at; -1 while unknown

  // A switch to make before the next read, and then reports to drop until its code shows.
  int pendingStage_ = -1;
  bool settleAfterSwitch_ = false;
  std::optional<std::uint8_t> awaitedCode_;
  steady_clock::time_point switched_{};
  bool settlePending_ = false;
  int settleLeft_ = kSettlingReports;  // of the settling reads, still to be dropped

  // While the instrument is away and until the first reading after its return.
  std::optional<steady_clock::time_point> awaySince_;
  microseconds awayTotal_{0};
  bool readSinceReturn_ = true;
};

bool ReadingLoop::WithinRunTime(std::uint64_t index, microseconds elapsed) const {
  // A reading stands where the period of the readings puts it: where it was made, however
  // late it arrived. Once the instrument was away, the reports after its return keep no
  // step with those before, and a reading stands where it arrived: the time away and the
  // reports dropped are no periods of the readings, and the time away none of the time
  // the period is taken from.
  if (awayTotal_ == microseconds{0} && period_.Known()) {
    return WithinTime(period_.At(index), index, settings_.limit.time);
  }
  return WithinTime(elapsed - awayTotal_, index, settings_.limit.time - awayTotal_);
}

bool ReadingLoop::LimitReached() const {
  const RunLimit& limit = settings_.limit;
  if (limit.kind == LimitKind::kSamples) return outcome_.readings >= limit.samples;
  // No reading that arrives from now on can lie in the run's time.
  if (limit.kind == LimitKind::kTime && started_) {
    return !WithinRunTime(NextIndex(), Between(start_, steady_clock::now()));
  }
  return false;
}

std::optional<std::uint64_t> ReadingLoop::DroppedSoFar() const {
  const std::optional<std::uint64_t> now = handle_ ? handle_->DroppedReports() : std::nullopt;
  if (!droppedBefore_ || !now || !droppedAtTakeUp_) return std::nullopt;
  return *droppedBefore_ + (*now - *droppedAtTakeUp_);
}

void ReadingLoop::TakeUp(DeviceHandle handle) {
  if (handle_) droppedBefore_ = DroppedSoFar();
  handle_ = std::move(handle);
  // What the handle lost until now was lost while nobody read: none of the run's.
  droppedAtTakeUp_ = handle_ ? handle_->DroppedReports() : std::nullopt;
}

RunOutcome ReadingLoop::Run() {
  // Asked for, never required; lr51 has no debug output to say what it got.
  instrument_.Platform().RaiseReadingPriority();
  handle_ = instrument_.Measurement();
  // Reports queued since the interface was opened were sent before the run began: the
  // first of them would start the run's clock early and the rest would follow in a burst.
  DropWaitingReports(handle_);
  droppedAtTakeUp_ = handle_ ? handle_->DroppedReports() : std::nullopt;
  if (settings_.stage >= 0) {
    pendingStage_ = settings_.stage;
    settleAfterSwitch_ = settings_.settleAfterStage;
    stage_ = settings_.stage;
  }
  lastWhole_ = steady_clock::now();
  for (;;) {
    if (StopAsked()) {
      End(EndReason::kStopped);
      break;
    }
    if (LimitReached()) break;
    if (pendingStage_ >= 0 && SendStage() == Next::kEnd) break;
    if (settlePending_ && !awaitedCode_) {
      if (Settle() == Next::kEnd) break;
      continue;
    }
    const ReadingStep step = TakeReading(handle_);
    const steady_clock::time_point now = steady_clock::now();
    Next next = Next::kGoOn;
    switch (step.outcome) {
      case ReadOutcome::kReading:
        next = OnReading(step, now);
        break;
      case ReadOutcome::kFailedRead:
        next = OnFailedRead(step, now);
        break;
      case ReadOutcome::kGone:
        next = Lost(EndReason::kUnplugged, step.result);
        break;
      case ReadOutcome::kSilent:
        next = Lost(EndReason::kSilent, step.result);
        break;
    }
    if (next == Next::kEnd) break;
  }
  return outcome_;
}

ReadingLoop::Next ReadingLoop::SendStage() {
  const int stage = pendingStage_;
  pendingStage_ = -1;
  if (SetAmplification(handle_, stage) != kSetAmplificationLength) {
    // An instrument that has just gone away refuses the write too; one that is there and
    // refuses it ends the run.
    if (settings_.reconnect) {
      const ReadingStep probe = TakeReading(handle_);
      if (probe.outcome == ReadOutcome::kGone || probe.outcome == ReadOutcome::kSilent) {
        pendingStage_ = stage;
        return Lost(
            probe.outcome == ReadOutcome::kGone ? EndReason::kUnplugged : EndReason::kSilent,
            probe.result);
      }
    }
    return End(EndReason::kStageRefused);
  }
  outcome_.stage = stage;
  awaitedCode_ = static_cast<std::uint8_t>(0x04u << stage);
  switched_ = steady_clock::now();
  if (settleAfterSwitch_) settlePending_ = true;
  settleAfterSwitch_ = false;
  return Next::kGoOn;
}

ReadingLoop::Next ReadingLoop::Settle() {
  settlePending_ = false;
  const int count = std::exchange(settleLeft_, kSettlingReports);
  switch (SettleReadsEndingAtSilence(handle_, count, [this] { return StopAsked(); })) {
    case SettleEnd::kDone:
      for (int i = 0; i < count; ++i) Discard();
      lastWhole_ = steady_clock::now();
      return Next::kGoOn;
    case SettleEnd::kStopped:
      return End(EndReason::kStopped);
    case SettleEnd::kGone:
      return Lost(EndReason::kUnplugged, kEndOfFile);
    case SettleEnd::kSilent:
      return Lost(EndReason::kSilent, kReadTimeout);
  }
  return Next::kGoOn;
}

ReadingLoop::Next ReadingLoop::OnReading(const ReadingStep& step, steady_clock::time_point now) {
  lastWhole_ = now;
  if (awaitedCode_) {
    if (step.code != *awaitedCode_) {
      if (now - switched_ > kReadWait) return End(EndReason::kStageNotTaken);
      Discard();
      return Next::kGoOn;
    }
    awaitedCode_.reset();
    // The first report at the new stage is the first of those that settle.
    if (settlePending_) {
      Discard();
      settleLeft_ = kSettlingReports - 1;
      return Next::kGoOn;
    }
  }
  return Count(step, now);
}

ReadingLoop::Next ReadingLoop::Count(const ReadingStep& step, steady_clock::time_point now) {
  if (!started_) {
    started_ = true;
    start_ = now;
  }
  // The read that was waiting when the time ran out brings a reading from after it.
  const microseconds elapsed = Between(start_, now);
  if (settings_.limit.kind == LimitKind::kTime) {
    if (awayTotal_ == microseconds{0}) period_.Add(NextIndex(), elapsed);
    if (!WithinRunTime(NextIndex(), elapsed)) return End(EndReason::kLimit);
  }
  Reading reading;
  reading.utc = std::chrono::system_clock::now();
  reading.elapsed = elapsed;
  reading.index = outcome_.readings;
  reading.code = step.code;
  reading.value = step.value;
  reading.dropped = DroppedSoFar();
  outcome_.dropped = reading.dropped;
  if (awaySince_) {
    reading.gap = Between(*awaySince_, now);
    awaySince_.reset();
    outcome_.gaps.push_back(reading.gap);
    if (gapEnded_) gapEnded_(reading.gap);
  }
  readSinceReturn_ = true;
  lastReading_ = now;
  ++outcome_.readings;
  if (step.value >= kSaturatedValue) ++outcome_.saturated;
  if (!consume_(reading)) return End(EndReason::kConsumerFailed);

  const int stage = AmplificationStage(step.code);
  if (stage < 0 || stage >= kStageCount) return Next::kGoOn;
  stage_ = stage;
  if (autoRange_) {
    if (const auto next = autoRange_->Next(stage, step.value, elapsed)) {
      autoRange_->Switched();
      ++outcome_.switches;
      stage_ = *next;
      pendingStage_ = *next;
      settleAfterSwitch_ = true;
    }
  }
  return Next::kGoOn;
}

ReadingLoop::Next ReadingLoop::OnFailedRead(const ReadingStep& step, steady_clock::time_point now) {
  outcome_.readResult = step.result;
  if (step.result >= 0) {
    // A report of another length carries no reading; a stream of nothing else ends
    // the run as silence would, but told for what it is.
    ++outcome_.wrongLength;
    if (now - lastWhole_ > kReadWait) return End(EndReason::kWrongLength);
    return Next::kGoOn;
  }
  // A stop asked for while the read waited is what ended the wait for the user: the run
  // ends as asked, not as a failure of the instrument.
  return End(StopAsked() ? EndReason::kStopped : EndReason::kReadFailed);
}

ReadingLoop::Next ReadingLoop::Lost(EndReason why, int result) {
  outcome_.readResult = result;
  if (!settings_.reconnect) {
    if (why == EndReason::kSilent && StopAsked()) return End(EndReason::kStopped);
    return End(why);
  }
  const steady_clock::time_point noticed = steady_clock::now();
  // The gap begins with the last reading before it.
  if (!awaySince_) awaySince_ = started_ && readSinceReturn_ ? lastReading_ : noticed;
  std::optional<steady_clock::time_point> deadline;
  if (settings_.limit.kind == LimitKind::kTime && started_) {
    deadline = start_ + settings_.limit.time;
  }
  if (awayBegan_) awayBegan_();
  const ReturnEnd back = instrument_.AwaitReturn(stop_, deadline, readSinceReturn_);
  awayTotal_ += Between(noticed, steady_clock::now());
  if (back != ReturnEnd::kBack) {
    outcome_.endedAway = true;
    outcome_.awayAtEnd = Between(*awaySince_, steady_clock::now());
    return End(back == ReturnEnd::kStopped ? EndReason::kStopped : EndReason::kLimit);
  }
  TakeUp(instrument_.Measurement());
  readSinceReturn_ = false;
  lastWhole_ = steady_clock::now();
  // The instrument starts anew at its start-up stage: the run sets the stage it had, or,
  // where it never knew one, still drops the reports that settle.
  awaitedCode_.reset();
  if (stage_ >= 0) {
    pendingStage_ = stage_;
    settleAfterSwitch_ = true;
  } else {
    settlePending_ = true;
  }
  return Next::kGoOn;
}

}  // namespace

RunEnd RunOutcome::End() const {
  switch (reason) {
    case EndReason::kLimit:
    case EndReason::kStopped:
      return RunEnd::kStopped;
    // A run that takes no silent read as a reading has lost its instrument either way:
    // with --reconnect both are waited out alike.
    case EndReason::kUnplugged:
    case EndReason::kSilent:
      return RunEnd::kGone;
    case EndReason::kWrongLength:
    case EndReason::kReadFailed:
    case EndReason::kStageRefused:
    case EndReason::kStageNotTaken:
    case EndReason::kConsumerFailed:
      break;
  }
  return RunEnd::kFailed;
}

bool WithinTime(microseconds elapsed, std::uint64_t index, microseconds limit) {
  if (index == 0) return elapsed < limit;
  // elapsed + elapsed / index / 2 < limit, without dividing.
  const double k = static_cast<double>(index);
  return static_cast<double>(elapsed.count()) * (2 * k + 1) <
         static_cast<double>(limit.count()) * 2 * k;
}

RunOutcome Acquire(RunInstrument& instrument, const RunSettings& settings,
                   const std::atomic<bool>& stop, const ReadingConsumer& consume,
                   const GapListener& gapEnded, const AwayListener& awayBegan) {
  return ReadingLoop(instrument, settings, stop, consume, gapEnded, awayBegan).Run();
}

}  // namespace lr51::cli
