#include "Derezarori/HistogramLoop.h"

#include "devicelib/MeasurementChannel.h"
#include "devicelib/ResultCodes.h"

namespace lr51 {

int HistogramLoop(DeviceTable& table, Histogram& histogram, std::atomic<std::uint64_t>& runCount,
                  const std::atomic<bool>& stopRequested, std::atomic<bool>& threadFinished) {
  runCount.store(0);
  while (!stopRequested.load()) {
    const int result = ReadMeasurement(table);
    histogram.AddReading(table.lastValue);
    runCount.fetch_add(1);
    // An unplugged instrument answers every read at once with end of file: its first
    // failed read counts as a 0 like any other, then the run ends, instead of binning
    // zeros as fast as the processor allows until Stop. Timeouts and short reports go on.
    if (result == kEndOfFile) break;
  }
  threadFinished.store(true);
  return 0;
}

}  // namespace lr51
