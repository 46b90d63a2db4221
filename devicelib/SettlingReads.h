#pragma once
// The reports that follow a stage change still settle: a run reads and drops a number of
// them before it counts any. Those reads answer a stop request and an instrument that
// goes away as every other read of a run does.

#include <functional>

#include "devicelib/DeviceTable.h"

namespace lr51 {

enum class SettleEnd {
  kDone,     // every one of the reads was made
  kStopped,  // a stop was requested before the reads were done
  kGone,     // the instrument is gone (see ReadOutcome::kGone)
};

// Reads and drops `count` reports on entry 0 of `table` (through ReadMeasurement, so the
// table's last value and code are those of the last read). `stopRequested` is asked
// before every read, so a stop is answered within one read bound however many are left.
SettleEnd SettleReads(DeviceTable& table, int count, const std::function<bool()>& stopRequested);

}  // namespace lr51
