#include "devicelib/SettlingReads.h"

#include "devicelib/ReadingStep.h"

namespace lr51 {

SettleEnd SettleReadsCountingSilence(DeviceTable& table, int count,
                                     const std::function<bool()>& stopRequested) {
  for (int i = 0; i < count; ++i) {
    if (stopRequested()) return SettleEnd::kStopped;
    if (TakeReading(table).outcome == ReadOutcome::kGone) return SettleEnd::kGone;
  }
  return SettleEnd::kDone;
}

SettleEnd SettleReadsEndingAtSilence(const DeviceHandle& measurementHandle, int count,
                                     const std::function<bool()>& stopRequested) {
  for (int i = 0; i < count; ++i) {
    if (stopRequested()) return SettleEnd::kStopped;
    const ReadOutcome outcome = TakeReading(measurementHandle).outcome;
    if (outcome == ReadOutcome::kGone) return SettleEnd::kGone;
    if (outcome == ReadOutcome::kSilent) return SettleEnd::kSilent;
  }
  return SettleEnd::kDone;
}

}  // namespace lr51
