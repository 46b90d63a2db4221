#include "devicelib/SettlingReads.h"

#include "devicelib/ReadingStep.h"

namespace lr51 {

SettleEnd SettleReads(DeviceTable& table, int count, const std::function<bool()>& stopRequested) {
  for (int i = 0; i < count; ++i) {
    if (stopRequested()) return SettleEnd::kStopped;
    if (TakeReading(table).outcome == ReadOutcome::kGone) return SettleEnd::kGone;
  }
  return SettleEnd::kDone;
}

}  // namespace lr51
