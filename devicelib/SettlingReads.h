#pragma once
// The reports that follow a stage change still settle: a run reads and drops a number of
// them before it counts any. Those reads answer a stop request and an instrument that
// goes away as every other read of a run does. Two rules for a read that finds no report
// within its bound, one name each.

#include <functional>

#include "devicelib/DeviceTable.h"

namespace lr51 {

// How many reports every reading loop drops after it switched the stage.
inline constexpr int kSettlingReports = 200;

enum class SettleEnd {
  kDone,     // every one of the reads was made
  kStopped,  // a stop was requested before the reads were done
  kGone,     // the instrument is gone (see ReadOutcome::kGone)
  kSilent,   // a read found no report within its bound (SettleReadsEndingAtSilence only)
};

// Reads and drops `count` reports on entry 0 of `table` (through ReadMeasurement, so the
// table's last value and code are those of the last read). `stopRequested` is asked
// before every read, so a stop is answered within one read bound however many are left.
// A silent read counts as one of them, as a failed or short one does: for a loop that
// takes silence as a reading (of 0).
SettleEnd SettleReadsCountingSilence(DeviceTable& table, int count,
                                     const std::function<bool()>& stopRequested);

// The same on a handle, for a loop that keeps no table fields and waits for an instrument
// that falls silent to come back: a read that stays silent ends the reads (kSilent), where
// counting it would hold the loop for a read bound per report still to settle.
SettleEnd SettleReadsEndingAtSilence(const DeviceHandle& measurementHandle, int count,
                                     const std::function<bool()>& stopRequested);

}  // namespace lr51
