#include "devicelib/ReadingStep.h"

#include "devicelib/MeasurementChannel.h"
#include "devicelib/ResultCodes.h"

namespace lr51 {

ReadOutcome OutcomeOf(int readResult) {
  if (readResult == kMeasurementReportLength) return ReadOutcome::kReading;
  // An unplugged interface answers every read at once with end of file, for good; a
  // missing handle answers every read at once with -3. Either way nothing will come.
  if (readResult == kEndOfFile || readResult == kInvalidHandle) return ReadOutcome::kGone;
  if (readResult == kReadTimeout) return ReadOutcome::kSilent;
  return ReadOutcome::kFailedRead;
}

ReadingStep TakeReading(DeviceTable& table) {
  const int result = ReadMeasurement(table);
  return {OutcomeOf(result), result, table.lastValue, table.lastAmplification};
}

ReadingStep TakeReading(const DeviceHandle& measurementHandle) {
  ReadingStep step;
  step.result = ReadMeasurement(measurementHandle, step.value, step.code);
  step.outcome = OutcomeOf(step.result);
  return step;
}

}  // namespace lr51
