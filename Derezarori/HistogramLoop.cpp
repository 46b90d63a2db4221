#include "Derezarori/HistogramLoop.h"

#include "devicelib/ReadingStep.h"

namespace lr51 {

RunEnd HistogramLoop(DeviceTable& table, Histogram& histogram, std::atomic<std::uint64_t>& runCount,
                     const std::atomic<bool>& stopRequested, std::atomic<bool>& threadFinished) {
  runCount.store(0);
  RunEnd end = RunEnd::kStopped;
  while (!stopRequested.load()) {
    // Anything but a reading (a failed read, a silent instrument, one that is gone) is
    // binned as a reading of 0.
    const ReadingStep step = TakeReading(table);
    histogram.AddReading(step.value);
    runCount.fetch_add(1);
    // An instrument that is gone answers every read at once, for good: its first read
    // counts as a 0 like any other, then the run ends, instead of binning zeros as fast
    // as the processor allows until Stop. Silence and short reports go on.
    if (step.outcome == ReadOutcome::kGone) {
      end = RunEnd::kGone;
      break;
    }
  }
  threadFinished.store(true);
  return end;
}

}  // namespace lr51
