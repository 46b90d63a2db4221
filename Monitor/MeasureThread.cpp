// MeasureThread: the worker of one measurement. It reads reports without pause, keeps
// the smallest and largest value, appends every value to the chart and publishes the
// three numbers after every 21st reading, until it is stopped or the instrument is gone.
#include <QMetaObject>
#include <algorithm>
#include <cstdint>

#include "Monitor/CMonitorView.h"
#include "chart/CGraph.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/ResultCodes.h"

namespace lr51 {
namespace {

constexpr int kPublishAfter = 20;  // the 21st reading publishes
constexpr int kNoMinimum = 65535;
constexpr int kNoMaximum = 0;

}  // namespace

int MeasureThread(QObject* argument) {
  auto* view = qobject_cast<CMonitorView*>(argument);
  if (view == nullptr) return 1;

  std::atomic<std::uint8_t>& runFlags = view->runFlags;
  DeviceTable& table = view->table_;
  CGraph* chart = view->chart_;  // appended to here, painted by the window thread

  runFlags.fetch_or(kRunning);
  int minimum = kNoMinimum;
  int maximum = kNoMaximum;
  int counter = 0;

  bool gone = false;
  std::uint8_t flags = runFlags.load();
  while ((flags & kStopRequested) == 0 && !gone) {
    if (view->resetRequested.exchange(false)) {
      minimum = kNoMinimum;
      maximum = kNoMaximum;
    }
    // Entry 0's handle is taken anew for every read; a failed read counts as 0.
    const int result = ReadMeasurement(table);
    const int value = table.lastValue;
    chart->AppendPoint(value);
    minimum = std::min(minimum, value);
    maximum = std::max(maximum, value);
    // An unplugged instrument answers every read at once with end of file, for good: its
    // first 0 is shown at once and the run ends there, instead of a flat curve of zeros
    // read as fast as the processor allows and published tens of thousands times a second.
    gone = result == kEndOfFile;

    if (++counter > kPublishAfter || gone) {
      // The window thread sets the texts and invalidates the chart when it gets to it;
      // the worker goes straight back to reading.
      if (view->published.Post({value, minimum, maximum})) {
        QMetaObject::invokeMethod(view, "ShowPublished", Qt::QueuedConnection);
      }
      counter = 0;
    }
    flags = runFlags.load();
  }

  if (gone) {
    // The window thread ends the run as Stop does and tells the user; marked before the
    // end so that the window sees why the worker ended.
    view->instrumentGone.store(true);
    QMetaObject::invokeMethod(view, "OnInstrumentGone", Qt::QueuedConnection);
  }

  // Running off and ended on in one change, the stop bit as it was last seen.
  std::uint8_t expected = runFlags.load();
  while (!runFlags.compare_exchange_weak(
      expected, static_cast<std::uint8_t>((expected & ~kRunning) | kEnded))) {
  }
  return 0;
}

}  // namespace lr51
