#pragma once
// Tallyscribe's one window (template 102): folder, file name, runtime and stage of a
// run, Run and Stop, the count of lines written and a progress bar as a sign of life.

#include <QDialog>
#include <deque>
#include <future>
#include <memory>
#include <mutex>

#include "Tallyscribe/LoggerShared.h"
#include "shell/BusyGuard.h"
#include "shell/ToolContext.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace lr51 {

class CSystemMenu;
class CUpDownCtrl;

class CTallyscribeDlg : public QDialog, public LoggerShared {
  Q_OBJECT
 public:
  explicit CTallyscribeDlg(ToolContext& context, QWidget* parent = nullptr);
  // A run still going is ended as closing the window ends it.
  ~CTallyscribeDlg() override;

  QWidget* Owner() override { return this; }
  int AmplificationSelection() override;

  // Closing by any way (close box, Escape, the system menu) ends a run first.
  void done(int result) override;

 protected:
  void timerEvent(QTimerEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  enum class RunState {
    kIdle,
    kRunning,  // the tick watches the threads
  };

  // Answers the questions DataThread left in pendingAnswers (window thread).
  Q_INVOKABLE void AnswerAmplificationQuestions();

  void BuildControls();
  void OnInitDialog();
  void OnRun();
  void OnStop();
  void OnOpen();
  void OnDateString();
  void OnRuntimeChanged(const QString& text);
  void OnRuntimeDeltaPos(int step);
  void OnTick();
  void OnSysCommand(int id);

  bool ThreadsEnded() const;
  // Stop's wait, and that of the closing steps: until DataThread and then TimeThread have
  // ended (or were never started), dispatching the window's events every 10 ms, behind
  // wait window 131 when `withWaitWindow`.
  void WaitForThreads(bool withWaitWindow);
  void RequestStop();
  // What the user sees of a run that ended without Stop, from how DataThread's run ended
  // (after it has been joined) and whether TimeThread has ended too.
  void TellRunEnd(bool timeEnded);
  void ReportFirstRefusal();
  void CloseSteps();
  // Back to idle after the threads have ended: the final count, Run and Stop, the file
  // closed, and what could not be written told to the user.
  void FinishRun();
  void ShowCount();

  QLineEdit* fileNameEdit = nullptr;
  QLineEdit* folderEdit = nullptr;
  QPushButton* runButton = nullptr;
  QComboBox* amplificationBox = nullptr;
  QPushButton* stopButton = nullptr;
  QLabel* countLabel = nullptr;
  QLabel* runtimeLabel = nullptr;
  QProgressBar* progress = nullptr;
  CUpDownCtrl* runtimeSpin = nullptr;
  QLineEdit* runtimeEdit = nullptr;
  QPushButton* openButton = nullptr;
  QPushButton* dateButton = nullptr;
  CSystemMenu* systemMenu = nullptr;

  RunState state = RunState::kIdle;
  // Held by Run, Stop, the tick that ends a run and the closing steps while they wait or
  // show a box: the waits dispatch events, and none of these may run inside another.
  BusyGuard busyGuard;
  int tickTimer = 0;         // Qt's number for timer 101 while it runs
  bool refusalTold = false;  // this run's first refused line has been told

  // DataThread's questions for the amplification box, waiting for the window thread. The
  // hand-over goes through this mutex and a call by name, so the thread checker sees it;
  // a question still here when the window goes is a broken promise: no selection.
  std::mutex questionsMutex;
  std::deque<std::shared_ptr<std::promise<int>>> pendingAnswers;
};

}  // namespace lr51
