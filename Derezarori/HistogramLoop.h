#pragma once
// The loop of HistogramThread: read, bin, count, until asked to stop or the instrument
// is gone.

#include <atomic>
#include <cstdint>

#include "Derezarori/Histogram.h"
#include "devicelib/DeviceTable.h"
#include "devicelib/RunEnd.h"

namespace lr51 {

// Sets runCount to 0, then until stopRequested is seen: one reading step on entry 0 of
// `table`, AddReading with its value (0 for anything but a reading, binned like any
// reading), and runCount up by one. Then sets threadFinished and returns how the run
// ended: kStopped, or kGone. There is no pause: the pace is the instrument's. A stop
// asked for during a read takes effect when the read has returned, and that reading is
// still counted. A read that finds the instrument gone is counted as its 0 and then ends
// the loop (kGone) without a stop request.
RunEnd HistogramLoop(DeviceTable& table, Histogram& histogram, std::atomic<std::uint64_t>& runCount,
                     const std::atomic<bool>& stopRequested, std::atomic<bool>& threadFinished);

}  // namespace lr51
