#pragma once
// Monitor's view: form 101 with the chart, the three statistics, the amplification
// selector and Reset. It owns the instrument's table and the measuring worker.

#include <QWidget>
#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

#include "Monitor/MeasureShared.h"
#include "Monitor/PublishedStatistics.h"
#include "devicelib/DeviceTable.h"
#include "shell/BusyGuard.h"
#include "shell/RunMarks.h"
#include "shell/ToolContext.h"

class QAction;
class QComboBox;
class QLabel;
class QPushButton;

namespace lr51 {

class CDynamicLayout;
class CGraph;

class CMonitorView final : public QWidget {
  Q_OBJECT

 public:
  // The context is borrowed and must outlive the view.
  explicit CMonitorView(ToolContext& context, QWidget* parent = nullptr);
  ~CMonitorView() override;

  // The framework's initial update: called once the view sits in its frame.
  void OnInitialUpdate();

  // Connect, Start and Stop; each enabled exactly when its flag is 1.
  QAction* CommandAction(int command) const;

  std::uint8_t RunFlags() const { return runFlags.load(); }
  QSize sizeHint() const override;

 public slots:
  void OnConnect();
  void OnStart();
  void OnStop();
  void OnReset();

 private slots:
  // Window thread: a publication of the worker that is waiting becomes the texts of
  // Actual, Max and Min, in this order, and the chart is invalidated.
  void ShowPublished();
  // Window thread: the worker has ended its run by itself (the instrument is gone). The
  // run ends as on Stop, and the user is told.
  void OnRunEnded();

 protected:
  bool event(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  enum Command { kConnect, kStart, kStop, kCommandCount };

  void CreateControls();
  void CreateCommands();
  void UpdateCommands();
  // Start off and Stop on while measuring; the other way round otherwise.
  void ShowRunCommands(bool measuring);
  void OnAmplificationChange();
  void OnCloseAllDevices(std::uintptr_t wParam);
  // Start's protocol: a worker unless one is there already; Start off and Stop on.
  void StartRun();
  // Stop's protocol, and the one way a run ends: ask the worker to end, dispatch events
  // until it has, join it, show its last publication, Start on and Stop off. Returns how
  // the worker's run ended. Called inside busyGuard.
  RunEnd EndRun();

  ToolContext& context;
  DeviceTable table;
  CGraph* chart = nullptr;
  QComboBox* amplificationBox = nullptr;
  QComboBox* deviceBox = nullptr;
  QLabel* actualText = nullptr;
  QLabel* minText = nullptr;
  QLabel* maxText = nullptr;
  QPushButton* resetButton = nullptr;
  CDynamicLayout* dynamicLayout = nullptr;
  QSize formSize;

  std::array<std::int32_t, kCommandCount> commandEnabled{1, 0, 0};
  std::array<QAction*, kCommandCount> commands{};
  bool initialised = false;
  // Held by every handler that waits or shows a box: Stop's wait dispatches events, and
  // Connect, Start, Stop and close must not run inside each other.
  BusyGuard busyGuard;

  // Shared with MeasureThread.
  MarkByte runFlags{0};
  std::atomic<bool> resetRequested{false};
  // How the worker's run ended; kStopped again once the window has ended the run.
  std::atomic<RunEnd> runEnd{RunEnd::kStopped};
  PublishedStatistics published;
  // All of the above that the worker uses, as it is handed to it.
  MeasureShared shared;

  // Declared last: the worker uses everything above and never outlives it.
  std::thread worker;
};

}  // namespace lr51
