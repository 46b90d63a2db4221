#pragma once
// Monitor's window, opened offscreen on one simulated instrument, and the few moves a
// person makes on it.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <memory>
#include <vector>

#include "Monitor/CMainFrame.h"
#include "Monitor/CMonitorView.h"
#include "Monitor/MonitorIds.h"
#include "chart/CGraph.h"
#include "shell/testing/CPaintCounter.h"
#include "shell/testing/TestContext.h"
#include "shell/testing/WaitUntil.h"
#include "sim/SimPlatform.h"

namespace lr51::monitor {

// Counts the chart's paints: the worker's redraw requests become paints.
using testing::CPaintCounter;

class MonitorFixture : public ::testing::Test {
 protected:
  MonitorFixture() : instrument(sim.AddInstrument()), context(sim) {}

  ~MonitorFixture() override {
    if (frame) frame->close();
    frame.reset();
  }

  void OpenWindow() {
    frame = std::make_unique<CMainFrame>(context.Context());
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    Chart()->installEventFilter(&paints);
  }

  CMonitorView* View() const { return frame->View(); }
  template <class T>
  T* Control(int id) const {
    return View()->findChild<T*>(QString::number(id));
  }
  QString Text(int id) const { return Control<QLabel>(id)->text(); }
  CGraph* Chart() const { return Control<CGraph>(kChartControl); }
  QComboBox* Amplification() const { return Control<QComboBox>(kAmplificationBox); }
  QAction* Command(int id) const { return frame->findChild<QAction*>(QString::number(id)); }
  void Trigger(int id) { Command(id)->trigger(); }
  bool Enabled(int id) const { return Command(id)->isEnabled(); }

  // Connect with the instrument answering at once; afterwards it sends only what a test
  // emits, and the counters start from zero.
  void ConnectOnDemand() {
    instrument.SetPacing(SimPacing::kFreeRunning);
    Trigger(kConnectCommand);
    instrument.SetPacing(SimPacing::kOnDemand);
    instrument.ResetCounters();
    instrument.ClearWritten();
  }

  // Lets the worker take what was emitted, until it waits in its next read.
  bool WaitForTake(std::uint64_t readings) {
    return WaitUntil([&] {
      return instrument.Counters().delivered == readings && instrument.ReadsInFlight() == 1;
    });
  }

  void Emit(const std::vector<std::uint16_t>& values) { instrument.EmitValues(values); }

  std::vector<QString> Statistics() const {
    return {Text(kActualText), Text(kMinText), Text(kMaxText)};
  }
  // Actual, Min and Max as the window shows them once the worker's publication is in.
  ::testing::AssertionResult StatisticsBecome(const std::vector<QString>& shown) const {
    return Becomes([this] { return Statistics(); }, shown);
  }

  SimPlatform sim;
  SimInstrument& instrument;
  TestContext context;
  std::unique_ptr<CMainFrame> frame;
  CPaintCounter paints;
};

}  // namespace lr51::monitor
