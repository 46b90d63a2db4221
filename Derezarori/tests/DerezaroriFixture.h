#pragma once
// Derezarori's window, opened offscreen on one simulated instrument, and the few moves a
// person makes on it.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "Derezarori/CDerezaroriView.h"
#include "Derezarori/CHistogramListModel.h"
#include "Derezarori/CMainFrame.h"
#include "Derezarori/COwnListCtrl.h"
#include "Derezarori/DerezaroriIds.h"
#include "chart/CGraph.h"
#include "shell/testing/TestContext.h"
#include "shell/testing/WaitUntil.h"
#include "sim/SimPlatform.h"

namespace lr51::derezarori {

class DerezaroriFixture : public ::testing::Test {
 protected:
  DerezaroriFixture()
      : instrument(sim.AddInstrument()), context(sim, TestContext::ClockKind::kManual) {}

  ~DerezaroriFixture() override {
    if (frame) frame->close();
    frame.reset();
  }

  void OpenWindow() {
    frame = std::make_unique<CMainFrame>(context.Context());
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  }

  CDerezaroriView* View() const { return frame->View(); }
  template <class T>
  T* Control(int id) const {
    return View()->findChild<T*>(QString::number(id));
  }
  QString Text(int id) const { return Control<QLabel>(id)->text(); }
  CGraph* Chart() const { return Control<CGraph>(kChartControl); }
  QComboBox* Amplification() const { return Control<QComboBox>(kAmplificationBox); }
  COwnListCtrl* List() const { return Control<COwnListCtrl>(kListControl); }
  CHistogramListModel* Model() const { return static_cast<CHistogramListModel*>(List()->model()); }
  QAction* Command(int id) const { return frame->findChild<QAction*>(QString::number(id)); }
  void Trigger(int id) { Command(id)->trigger(); }
  bool Enabled(int id) const { return Command(id)->isEnabled(); }

  // Which of New, Save, Connect, Run and Stop are enabled, in that order.
  std::vector<bool> Commands() const {
    std::vector<bool> on;
    for (int id : {kNewCommand, kSaveCommand, kConnectCommand, kRunCommand, kStopCommand}) {
      on.push_back(Enabled(id));
    }
    return on;
  }

  // The list as it shows its rows: one text per row, its four cells joined by "|".
  std::vector<QString> Rows() const {
    std::vector<QString> rows;
    const QAbstractItemModel* model = List()->model();
    for (int r = 0; r < model->rowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < model->columnCount(); ++c) cells << model->index(r, c).data().toString();
      rows.push_back(cells.join(QLatin1Char('|')));
    }
    return rows;
  }

  // The list's rows once the window's tick has shown them.
  ::testing::AssertionResult RowsBecome(const std::vector<QString>& rows) const {
    return Becomes([this] { return Rows(); }, rows);
  }
  ::testing::AssertionResult TextBecomes(int id, const QString& text) const {
    return Becomes([this, id] { return Text(id); }, text);
  }

  // Connect with the instrument answering at once; afterwards it sends only what a test
  // emits, and the counters start from zero.
  void ConnectOnDemand() {
    instrument.SetPacing(SimPacing::kFreeRunning);
    Trigger(kConnectCommand);
    instrument.SetPacing(SimPacing::kOnDemand);
    instrument.ResetCounters();
    instrument.ClearWritten();
  }

  // Lets the thread take what was emitted, until it waits in its next read.
  bool WaitForTake(std::uint64_t readings) {
    return WaitUntil([&] {
      return instrument.Counters().delivered == readings && instrument.ReadsInFlight() == 1;
    });
  }

  void Emit(const std::vector<std::uint16_t>& values) { instrument.EmitValues(values); }

  // Stop while the thread waits for a report: the report it waits for is sent while the
  // window waits, so Stop need not sit out the read's 1000 ms bound.
  void StopWith(std::uint16_t last) {
    QTimer::singleShot(20, [this, last] { Emit({last}); });
    Trigger(kStopCommand);
  }

  SimPlatform sim;
  SimInstrument& instrument;
  TestContext context;
  std::unique_ptr<CMainFrame> frame;
};

}  // namespace lr51::derezarori
