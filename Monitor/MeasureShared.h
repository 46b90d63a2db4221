#pragma once
// What MeasureThread shares with Monitor's window for one measurement. The window owns
// all of it and hands the worker references; it never lets any of it go while the worker
// runs, so the worker needs no window of its own and can be run without one.

#include <atomic>
#include <cstdint>
#include <functional>

#include "Monitor/PublishedStatistics.h"
#include "devicelib/DeviceTable.h"
#include "devicelib/RunEnd.h"
#include "shell/RunMarks.h"

namespace lr51 {

struct MeasureShared {
  // Entry 0's measurement interface is read, its handle taken anew for every read;
  // lastValue and lastAmplification are written.
  DeviceTable& table;
  // The chart's series: every reading is appended (the chart drops its oldest itself).
  std::function<void(std::int32_t)> appendPoint;
  // Bit 0 the worker runs, bit 1 a stop is requested, bit 2 the worker has ended.
  MarkByte& runFlags;
  // Set by Reset, taken up by the worker at the top of its next iteration.
  std::atomic<bool>& resetRequested;
  // How the run ended (stopped, or gone): written by the worker before it marks itself
  // ended; the window takes it when it ends the run, and leaves kStopped.
  std::atomic<RunEnd>& runEnd;
  // The latest Actual, Min and Max on their way to the window.
  PublishedStatistics& published;
  // Calls to the window thread, delivered when it gets to them; neither waits for it.
  // The second tells the window that the run ended without a stop request.
  std::function<void()> showPublished;
  std::function<void()> endedByItself;
};

// The worker of one measurement: reads without pause, keeps the smallest and largest
// value since the start or the last Reset, appends every value to the series and
// publishes after every 21st reading, until the stop mark is seen (stopped) or the
// instrument is gone (gone). Returns 0, or 1 when it was handed nothing (it then touches
// nothing).
int MeasureThread(MeasureShared* shared);

}  // namespace lr51
