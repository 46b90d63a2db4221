#include <algorithm>
#include <cstdint>

#include "Monitor/MeasureShared.h"
#include "devicelib/ReadingStep.h"

namespace lr51 {
namespace {

constexpr int kPublishAfter = 20;  // the 21st reading publishes
constexpr int kNoMinimum = 65535;
constexpr int kNoMaximum = 0;

}  // namespace

int MeasureThread(MeasureShared* shared) {
  if (shared == nullptr) return 1;
  MeasureShared& run = *shared;

  SetMarks(run.runFlags, kRunning);
  int minimum = kNoMinimum;
  int maximum = kNoMaximum;
  int counter = 0;

  bool gone = false;
  while (!HasMarks(run.runFlags, kStopRequested) && !gone) {
    if (run.resetRequested.exchange(false)) {
      minimum = kNoMinimum;
      maximum = kNoMaximum;
    }
    // Entry 0's handle is taken anew for every read. Anything but a reading (a failed
    // read, a silent instrument, one that is gone) counts as a reading of 0.
    const ReadingStep step = TakeReading(run.table);
    const int value = step.value;
    run.appendPoint(value);
    minimum = std::min(minimum, value);
    maximum = std::max(maximum, value);
    // An instrument that is gone answers every read at once, for good: its first 0 is
    // shown at once and the run ends there, instead of a flat curve of zeros read as
    // fast as the processor allows and published tens of thousands times a second.
    gone = step.outcome == ReadOutcome::kGone;

    if (++counter > kPublishAfter || gone) {
      // The window thread sets the texts and invalidates the chart when it gets to it;
      // the worker goes straight back to reading.
      if (run.published.Post({value, minimum, maximum})) run.showPublished();
      counter = 0;
    }
  }

  run.runEnd.store(gone ? RunEnd::kGone : RunEnd::kStopped);
  // Nobody waits for this end: the window thread ends the run as Stop does and tells the
  // user. Told before the end is marked, as nothing shared is touched after it.
  if (gone) run.endedByItself();

  // Running off and ended on in one change, the stop bit as it was last seen.
  ReplaceMarks(run.runFlags, kRunning, kEnded);
  return 0;
}

}  // namespace lr51
