#include "Derezarori/HistogramLoop.h"

#include "devicelib/MeasurementChannel.h"

namespace lr51 {

int HistogramLoop(DeviceTable& table, Histogram& histogram, std::atomic<std::uint64_t>& runCount,
                  const std::atomic<bool>& stopRequested, std::atomic<bool>& threadFinished) {
  runCount.store(0);
  while (!stopRequested.load()) {
    ReadMeasurement(table);  // its result is not examined
    histogram.AddReading(table.lastValue);
    runCount.fetch_add(1);
  }
  threadFinished.store(true);
  return 0;
}

}  // namespace lr51
