// MeasureThread: the worker of one measurement. It reads reports without pause, keeps
// the smallest and largest value, appends every value to the chart and publishes the
// three numbers after every 21st reading.
#include <QMetaObject>
#include <algorithm>
#include <cstdint>

#include "Monitor/CMonitorView.h"
#include "chart/CGraph.h"
#include "devicelib/MeasurementChannel.h"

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

  std::uint8_t flags = runFlags.load();
  while ((flags & kStopRequested) == 0) {
    if (view->resetRequested.exchange(false)) {
      minimum = kNoMinimum;
      maximum = kNoMaximum;
    }
    // Entry 0's handle is taken anew for every read; a failed read counts as 0.
    ReadMeasurement(table);
    const int value = table.lastValue;
    chart->AppendPoint(value);
    minimum = std::min(minimum, value);
    maximum = std::max(maximum, value);

    if (++counter > kPublishAfter) {
      // The window thread sets the texts and invalidates the chart when it gets to it;
      // the worker goes straight back to reading.
      if (view->published.Post({value, minimum, maximum})) {
        QMetaObject::invokeMethod(view, "ShowPublished", Qt::QueuedConnection);
      }
      counter = 0;
    }
    flags = runFlags.load();
  }

  // Running off and ended on in one change, the stop bit as it was last seen.
  std::uint8_t expected = runFlags.load();
  while (!runFlags.compare_exchange_weak(
      expected, static_cast<std::uint8_t>((expected & ~kRunning) | kEnded))) {
  }
  return 0;
}

}  // namespace lr51
