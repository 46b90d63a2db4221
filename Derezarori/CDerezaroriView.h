#pragma once
// Derezarori's view: form 101 with the histogram list, the chart, the amplification
// selector and the start time and data count. It owns the instrument's table, the
// histogram, the run counter and flags, and HistogramThread.

#include <QWidget>
#include <array>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "Derezarori/Histogram.h"
#include "devicelib/DeviceTable.h"
#include "devicelib/RunEnd.h"
#include "shell/BusyGuard.h"
#include "shell/ToolContext.h"

class QAction;
class QComboBox;
class QLabel;
class QTimer;

namespace lr51 {

class CDynamicLayout;
class CGraph;
class COwnListCtrl;
class CDerezaroriView;
class CHistogramListModel;

// The worker of one run: bins every reading until Stop, or until the instrument is gone;
// returns 0.
int HistogramThread(CDerezaroriView* view);

class CDerezaroriView final : public QWidget {
  Q_OBJECT

 public:
  // The context is borrowed and must outlive the view.
  explicit CDerezaroriView(ToolContext& context, QWidget* parent = nullptr);
  // Ends a run still going (stop asked, thread awaited) before anything it uses goes.
  ~CDerezaroriView() override;

  // The framework's initial update: called once the view sits in its frame.
  void OnInitialUpdate();

  // New, Save, Connect, Run and Stop; each enabled exactly when its flag is set.
  QAction* CommandAction(int command) const;

  bool Measuring() const { return measuring; }
  const QString& LastSaveName() const { return lastSaveName; }
  QSize sizeHint() const override;

 public slots:
  void OnNew();
  void OnSave();
  void OnConnect();
  void OnRun();
  void OnStop();
  // A tick of timer 310; ticks of any other number do nothing. A tick that finds the
  // thread ended by itself (the instrument is gone) ends the run and says so.
  void OnTimer(int id);

 protected:
  bool event(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  friend int HistogramThread(CDerezaroriView* view);
  enum Command { kNew, kSave, kConnect, kRun, kStop, kCommandCount };

  void CreateControls();
  void CreateCommands();
  void SetCommands(bool newOn, bool saveOn, bool connectOn, bool runOn, bool stopOn);
  void UpdateCommands();
  void OnAmplificationChange(int index);
  // Stop's protocol: ask the thread to end, wait with window 311 dispatching events,
  // then FinishRun. Called inside busyGuard.
  void EndRun();
  // After the thread has ended, by Stop or by itself: join it, back to idle, and show the
  // whole histogram. Returns how the thread's run ended.
  RunEnd FinishRun();
  // Steps 3 to 8 of a tick: list rows, chart series, data count, the chart's scale.
  void Rebuild();
  void SetListDrawing(bool on);
  void RepaintList();
  void SaveTable(const QString& path);

  ToolContext& context;
  DeviceTable deviceTable;

  // Shared with HistogramThread; the histogram serialises its own accesses.
  Histogram histogram;
  std::atomic<std::uint64_t> runCount{0};
  std::atomic<bool> stopRequested{false};
  std::atomic<bool> threadFinished{false};
  // How the thread's run ended: written by HistogramThread, read once it has been joined.
  RunEnd runEnd = RunEnd::kStopped;

  std::array<bool, kCommandCount> commandEnabled{};
  std::array<QAction*, kCommandCount> commands{};
  bool measuring = false;
  // Held by every handler that waits or shows a box or a dialog: Stop's wait dispatches
  // events, and Stop, the end a tick finds, Save and close must not run inside each other.
  BusyGuard busyGuard;
  std::int32_t redrawTicks = 0;
  bool initialised = false;
  QString lastSaveName;

  CGraph* chart = nullptr;
  QComboBox* deviceBox = nullptr;
  QComboBox* amplificationBox = nullptr;
  COwnListCtrl* list = nullptr;
  CHistogramListModel* model = nullptr;
  QLabel* startTimeText = nullptr;
  QLabel* dataCountText = nullptr;
  CDynamicLayout* dynamicLayout = nullptr;
  QTimer* redrawTimer = nullptr;
  QSize formSize;
  std::vector<HistogramRow> scratch;

  // Declared last: the thread uses everything above and never outlives it.
  std::thread worker;
};

}  // namespace lr51
