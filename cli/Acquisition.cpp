#include "cli/Acquisition.h"

#include "devicelib/MeasurementChannel.h"
#include "devicelib/ReadingStep.h"
#include "devicelib/Transport.h"

namespace lr51::cli {

using std::chrono::steady_clock;

namespace {

std::chrono::microseconds SinceStart(steady_clock::time_point now, steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::microseconds>(now - start);
}

}  // namespace

bool WithinTime(std::chrono::microseconds elapsed, std::uint64_t index,
                std::chrono::microseconds limit) {
  if (index == 0) return elapsed < limit;
  // elapsed + elapsed / index / 2 < limit, without dividing.
  const double k = static_cast<double>(index);
  return static_cast<double>(elapsed.count()) * (2 * k + 1) <
         static_cast<double>(limit.count()) * 2 * k;
}

RunOutcome Acquire(const DeviceHandle& measurementHandle, const RunLimit& limit, int stage,
                   const std::atomic<bool>& stop, const ReadingConsumer& consume) {
  RunOutcome outcome;
  // Reports queued since the interface was opened were sent before the run began: the
  // first of them would start the run's clock early and the rest would follow in a burst.
  DropWaitingReports(measurementHandle);
  bool awaitingStage = false;
  std::uint8_t stageCode = 0;
  steady_clock::time_point switched = steady_clock::now();
  if (stage >= 0) {
    if (SetAmplification(measurementHandle, stage) != kSetAmplificationLength) {
      outcome.end = RunEnd::kStageRefused;
      return outcome;
    }
    awaitingStage = true;
    stageCode = static_cast<std::uint8_t>(0x04u << stage);
    switched = steady_clock::now();
  }

  bool started = false;
  steady_clock::time_point start{};
  steady_clock::time_point lastWhole = steady_clock::now();
  for (;;) {
    if (stop.load(std::memory_order_relaxed)) {
      outcome.end = RunEnd::kStopped;
      return outcome;
    }
    if (limit.kind == LimitKind::kSamples && outcome.readings >= limit.samples) return outcome;
    // No reading that arrives from now on can lie in the run's time.
    if (limit.kind == LimitKind::kTime && started &&
        !WithinTime(SinceStart(steady_clock::now(), start), outcome.readings, limit.time)) {
      return outcome;
    }

    const ReadingStep step = TakeReading(measurementHandle);
    const steady_clock::time_point now = steady_clock::now();
    switch (step.outcome) {
      case ReadOutcome::kReading: {
        lastWhole = now;
        if (awaitingStage) {
          if (step.code != stageCode) {
            if (now - switched > kReadWait) {
              outcome.end = RunEnd::kStageNotTaken;
              return outcome;
            }
            continue;
          }
          awaitingStage = false;
        }
        if (!started) {
          started = true;
          start = now;
        }
        // The read that was waiting when the time ran out brings a reading from after it.
        const std::chrono::microseconds elapsed = SinceStart(now, start);
        if (limit.kind == LimitKind::kTime && !WithinTime(elapsed, outcome.readings, limit.time)) {
          return outcome;
        }
        Reading reading;
        reading.utc = std::chrono::system_clock::now();
        reading.elapsed = elapsed;
        reading.index = outcome.readings;
        reading.code = step.code;
        reading.value = step.value;
        ++outcome.readings;
        if (!consume(reading)) {
          outcome.end = RunEnd::kConsumerFailed;
          return outcome;
        }
        continue;
      }
      case ReadOutcome::kFailedRead:
        outcome.readResult = step.result;
        if (step.result >= 0) {
          // A report of another length carries no reading; a stream of nothing else ends
          // the run as silence would, but told for what it is.
          ++outcome.wrongLength;
          if (now - lastWhole > kReadWait) {
            outcome.end = RunEnd::kWrongLength;
            return outcome;
          }
          continue;
        }
        outcome.end = RunEnd::kReadFailed;
        break;
      case ReadOutcome::kGone:
        outcome.readResult = step.result;
        outcome.end = RunEnd::kUnplugged;
        return outcome;
      case ReadOutcome::kSilent:
        outcome.readResult = step.result;
        outcome.end = RunEnd::kSilent;
        break;
    }
    // A stop asked for while the read waited is what ended the wait for the user: the run
    // ends as asked, not as a failure of the instrument.
    if (stop.load(std::memory_order_relaxed)) outcome.end = RunEnd::kStopped;
    return outcome;
  }
}

}  // namespace lr51::cli
