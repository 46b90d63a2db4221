#include "cli/Acquisition.h"

#include "devicelib/MeasurementChannel.h"
#include "devicelib/ResultCodes.h"
#include "devicelib/Transport.h"

namespace lr51::cli {

using std::chrono::steady_clock;

RunOutcome Acquire(const DeviceHandle& measurementHandle, const RunLimit& limit, int stage,
                   const std::atomic<bool>& stop, const ReadingConsumer& consume) {
  RunOutcome outcome;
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
    if (limit.kind == LimitKind::kTime && started && steady_clock::now() - start >= limit.time) {
      return outcome;
    }

    std::uint16_t value = 0;
    std::uint8_t code = 0;
    const int result = ReadMeasurement(measurementHandle, value, code);
    const steady_clock::time_point now = steady_clock::now();
    if (result == kMeasurementReportLength) {
      lastWhole = now;
      if (awaitingStage) {
        if (code != stageCode) {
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
      if (limit.kind == LimitKind::kTime && now - start >= limit.time) return outcome;
      Reading reading;
      reading.utc = std::chrono::system_clock::now();
      reading.elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - start);
      reading.index = outcome.readings;
      reading.code = code;
      reading.value = value;
      ++outcome.readings;
      if (!consume(reading)) {
        outcome.end = RunEnd::kConsumerFailed;
        return outcome;
      }
      continue;
    }
    outcome.readResult = result;
    if (result >= 0) {
      // A report of another length carries no reading; a stream of nothing else is as
      // good as silence.
      ++outcome.wrongLength;
      if (now - lastWhole > kReadWait) {
        outcome.end = RunEnd::kSilent;
        return outcome;
      }
      continue;
    }
    // A read cut short by the stop request is no failure of the instrument.
    if (stop.load(std::memory_order_relaxed)) {
      outcome.end = RunEnd::kStopped;
      return outcome;
    }
    outcome.end = result == kEndOfFile     ? RunEnd::kUnplugged
                  : result == kReadTimeout ? RunEnd::kSilent
                                           : RunEnd::kReadFailed;
    return outcome;
  }
}

}  // namespace lr51::cli
