#include "Tallyscribe/CTallyscribeDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QThread>
#include <QTimerEvent>
#include <cstdio>
#include <future>
#include <memory>
#include <thread>

#include "Tallyscribe/CUpDownCtrl.h"
#include "Tallyscribe/LogFileNames.h"
#include "Tallyscribe/LoggerThreads.h"
#include "Tallyscribe/PrepareLogFile.h"
#include "Tallyscribe/RuntimeText.h"
#include "Tallyscribe/TallyscribeIds.h"
#include "shell/CSystemMenu.h"
#include "shell/CWaitDlg.h"
#include "shell/DialogUnits.h"
#include "shell/FormTemplate.h"
#include "shell/ProgramIcon.h"
#include "shell/Report.h"
#include "shell/WaitLoop.h"

namespace lr51 {

namespace {

QString Id(int id) { return QString::number(id); }

template <typename Control>
Control* Make(QWidget* dialog, const DialogUnits& units, int id, int x, int y, int cx, int cy) {
  auto* control = new Control(dialog);
  if (id != 0) control->setObjectName(Id(id));
  PlaceControl(control, units, x, y, cx, cy);
  return control;
}

QLabel* Label(QWidget* dialog, const DialogUnits& units, int id, const char* text, int x, int y,
              int cx, int cy) {
  auto* label = Make<QLabel>(dialog, units, id, x, y, cx, cy);
  label->setText(QString::fromLatin1(text));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  WidenToText(label);
  return label;
}

QPushButton* Button(QWidget* dialog, const DialogUnits& units, int id, const char* text, int x,
                    int y, int cx, int cy) {
  auto* button = Make<QPushButton>(dialog, units, id, x, y, cx, cy);
  button->setText(QString::fromLatin1(text));
  return button;
}

QString CountText(std::uint64_t count) {
  char text[24];
  std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(count));
  return QString::fromLatin1(text);
}

}  // namespace

CTallyscribeDlg::CTallyscribeDlg(ToolContext& context, QWidget* parent)
    : QDialog(parent), LoggerShared(context) {
  setObjectName(Id(kIddTallyscribeDialog));
  setWindowTitle(QStringLiteral("Lumenrider51-K7 Tallyscribe"));
  // A fixed-size popup with caption and system menu, without minimize or maximize box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowIcon(ProgramIcon(ToolId::kTallyscribe));
  BuildControls();
  OnInitDialog();
}

CTallyscribeDlg::~CTallyscribeDlg() { CloseSteps(); }

void CTallyscribeDlg::BuildControls() {
  const DialogUnits units = DialogUnits::Dialog();
  SizeDialog(this, units, 485, 110);
  setFixedSize(size());

  // Created in the template's order, which is also the order of the Tab key.
  Label(this, units, 0, "Path", 7, 7, 26, 14);
  folderEdit = Make<QLineEdit>(this, units, kIdcFolder, 50, 7, 372, 14);
  openButton = Button(this, units, kIdcOpen, "Open", 428, 7, 50, 14);
  Label(this, units, 0, "Filename", 7, 24, 41, 14);
  fileNameEdit = Make<QLineEdit>(this, units, kIdcFileName, 50, 24, 190, 14);
  dateButton = Button(this, units, kIdcDateString, "DateString", 243, 25, 50, 14);
  Label(this, units, 0, "Runtime", 7, 42, 41, 14);
  runtimeEdit = Make<QLineEdit>(this, units, kIdcRuntime, 50, 42, 40, 14);
  runtimeEdit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), runtimeEdit));
  runtimeSpin = Make<CUpDownCtrl>(this, units, kIdcRuntimeSpin, 90, 42, 11, 14);
  Label(this, units, 0, "Seconds (0 for endless)", 104, 42, 84, 14);
  Label(this, units, 0, "Amplification", 7, 59, 41, 14);
  // The template's 30 units of height include the dropped list; closed, the box is as
  // high as the fields beside it.
  amplificationBox = Make<QComboBox>(this, units, kIdcAmplification, 50, 60, 38, 14);
  for (const char* item : {"0", "1", "2", "3", "4", "5"}) {
    amplificationBox->addItem(QString::fromLatin1(item));
  }
  amplificationBox->model()->sort(0);
  amplificationBox->setEditable(false);
  runButton = Button(this, units, kIdcRun, "Run", 134, 62, 85, 35);
  stopButton = Button(this, units, kIdcStop, "Stop", 220, 62, 85, 35);
  stopButton->setEnabled(false);
  auto* group = Make<QGroupBox>(this, units, 0, 340, 35, 138, 68);
  group->lower();
  Label(this, units, 0, "Count", 345, 47, 41, 14);
  countLabel = Label(this, units, kIdcCount, "0", 389, 47, 81, 14);
  Label(this, units, 0, "Runtime", 345, 63, 41, 14)->hide();
  runtimeLabel = Label(this, units, kIdcRuntimeShown, "0", 389, 63, 81, 14);
  runtimeLabel->hide();
  progress = Make<QProgressBar>(this, units, kIdcProgress, 345, 80, 125, 14);
  progress->setTextVisible(false);

  openButton->setToolTip(QStringLiteral("Select Path"));
  dateButton->setToolTip(QStringLiteral("Creates a date stamp as a file name"));
  runtimeEdit->setToolTip(QStringLiteral("Measurement runtime in seconds. 0 for endless"));
  runButton->setToolTip(QStringLiteral("Start measurement"));
  stopButton->setToolTip(QStringLiteral("Stop measurement"));
  amplificationBox->setToolTip(QStringLiteral("Amplification factor"));

  connect(runButton, &QPushButton::clicked, this, &CTallyscribeDlg::OnRun);
  connect(stopButton, &QPushButton::clicked, this, &CTallyscribeDlg::OnStop);
  connect(openButton, &QPushButton::clicked, this, &CTallyscribeDlg::OnOpen);
  connect(dateButton, &QPushButton::clicked, this, &CTallyscribeDlg::OnDateString);
  connect(runtimeEdit, &QLineEdit::textChanged, this, &CTallyscribeDlg::OnRuntimeChanged);
  connect(runtimeSpin, &CUpDownCtrl::DeltaPos, this, &CTallyscribeDlg::OnRuntimeDeltaPos);
}

void CTallyscribeDlg::OnInitDialog() {
  systemMenu = new CSystemMenu(this, [this](int id) { OnSysCommand(id); });
  AppendAboutEntry(*systemMenu, QString::fromUtf8(kAboutEntryText));
  progress->setRange(0, 10);
  progress->setValue(0);
  amplificationBox->setCurrentIndex(0);
  runtimeSpin->SetRange(kRuntimeSpinMin, kRuntimeSpinMax);
  runtimeSeconds.store(1, std::memory_order_relaxed);
  runtimeEdit->setText(QStringLiteral("1"));
  folderEdit->setFocus();
}

void CTallyscribeDlg::OnSysCommand(int id) { lr51::OnSysCommand(this, ToolId::kTallyscribe, id); }

int CTallyscribeDlg::AmplificationSelection() {
  if (QThread::currentThread() == thread()) return amplificationBox->currentIndex();
  // Asked by DataThread: answered when the window's thread next handles its events. The
  // answer comes back through a promise rather than Qt's blocking call, so that the
  // hand-over is one the thread checker can see; a question the window drops unanswered
  // (it is going away) breaks the promise and reads as no selection.
  auto answer = std::make_shared<std::promise<int>>();
  std::future<int> selection = answer->get_future();
  {
    const std::lock_guard lock(questionsMutex);
    pendingAnswers.push_back(std::move(answer));
  }
  QMetaObject::invokeMethod(this, "AnswerAmplificationQuestions", Qt::QueuedConnection);
  try {
    return selection.get();
  } catch (const std::future_error&) {
    return -1;
  }
}

void CTallyscribeDlg::AnswerAmplificationQuestions() {
  std::deque<std::shared_ptr<std::promise<int>>> answers;
  {
    const std::lock_guard lock(questionsMutex);
    answers.swap(pendingAnswers);
  }
  for (const auto& answer : answers) answer->set_value(amplificationBox->currentIndex());
}

void CTallyscribeDlg::OnRun() {
  const BusyGuard::Scope busy = busyGuard.Enter();
  // No second run while a DataThread is alive: it would share the marks and the file.
  if (!busy || state != RunState::kIdle || DataThreadAlive()) return;

  const PrepareResult prepared = PrepareLogFile(logFile, folderEdit->text(), fileNameEdit->text(),
                                                amplificationBox->currentIndex());
  if (!prepared.ok) {
    ReportMessage(context, this, prepared.text, prepared.caption, true);
    return;
  }

  readingCount.store(0, std::memory_order_relaxed);
  refusalTold = false;
  ClearMarks(dataFlags, 0xFF);
  ClearMarks(timeFlags, 0xFF);
  StartThread_Data(this);
  // A plain sleep: DataThread's question for the stage waits until Run has returned.
  std::this_thread::sleep_for(kStartWait);

  // A thread that was created but has not yet marked itself running will do so at once
  // and log; it is watched like any other run, never left behind unwatched.
  if (HasMarks(dataFlags, kRunning) || DataThreadAlive()) {
    // Stop first: the focus leaving the disabled Run then lands on it.
    stopButton->setEnabled(true);
    runButton->setEnabled(false);
    state = RunState::kRunning;
    tickTimer = startTimer(kTickPeriod);
  }
}

void CTallyscribeDlg::timerEvent(QTimerEvent* e) {
  if (tickTimer != 0 && e->timerId() == tickTimer) {
    OnTick();
  } else {
    QDialog::timerEvent(e);
  }
}

void CTallyscribeDlg::keyPressEvent(QKeyEvent* e) {
  // Enter presses the push button that has the focus. In a field it does nothing: it
  // neither opens the folder browser (the button a dialog would pick as its default) nor
  // ends the window and with it a run.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled()) {
      button->click();
    }
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void CTallyscribeDlg::OnTick() {
  // Inside Stop's wait (or a box of the run's end) the run is being ended already.
  if (state != RunState::kRunning || busyGuard.Busy()) return;
  ShowCount();
  // A Stop or a close waiting in the queue is handled now and ends the run itself.
  QCoreApplication::processEvents();
  if (state != RunState::kRunning || busyGuard.Busy()) return;

  // Both ended: the runtime is over, or the instrument went away during a timed run.
  // DataThread alone: it gave up on its own, and without its TimeThread no tick would
  // ever end the run.
  if (HasMarks(dataFlags, kEnded)) {
    const bool timeEnded = HasMarks(timeFlags, kEnded);
    const BusyGuard::Scope busy = busyGuard.Enter();
    killTimer(tickTimer);
    tickTimer = 0;
    dataThread.join();
    TellRunEnd(timeEnded);
    FinishRun();
  } else {
    // Steps past the maximum start again from the minimum: a sign of life, not progress.
    const int next = progress->value() + 1;
    progress->setValue(next > progress->maximum() ? progress->minimum() : next);
    // Last: the box waits for the user while the run goes on; the ticks resume after it.
    if (!refusalTold && logFile.FailedLines() > 0) {
      const BusyGuard::Scope busy = busyGuard.Enter();
      ReportFirstRefusal();
    }
  }
}

bool CTallyscribeDlg::ThreadsEnded() const {
  const bool dataDone = !DataThreadAlive() || HasMarks(dataFlags, kEnded);
  const bool timeDone = !HasMarks(timeFlags, kRunning) || HasMarks(timeFlags, kEnded);
  return dataDone && timeDone;
}

void CTallyscribeDlg::TellRunEnd(bool timeEnded) {
  switch (dataEnd) {
    case RunEnd::kStopped:
      // Asked by TimeThread: the runtime is over.
      if (timeEnded) {
        ReportInfo(context, this, QStringLiteral("The measurement has been completed"),
                   QStringLiteral("Complete"));
      }
      break;
    case RunEnd::kGone:
      // The file keeps every reading taken before, and one 0 for the read that failed.
      ReportMessage(context, this,
                    QStringLiteral("The Lumenrider51-K7 was disconnected. The log holds the "
                                   "readings taken until then."),
                    QStringLiteral("Device Error"), true);
      break;
    case RunEnd::kFailed:
      ReportMessage(context, this, QStringLiteral("No Lumenrider51-K7 found"),
                    QStringLiteral("Device Error"), true);
      break;
  }
}

void CTallyscribeDlg::ReportFirstRefusal() {
  // An unattended run on a full medium would otherwise lose hours of readings without a
  // word until Stop. Told once a run; the end of the run still says how many were lost.
  refusalTold = true;
  ReportMessage(context, this,
                QStringLiteral("A reading could not be written to the log file; the disk may be "
                               "full. The measurement goes on, and the readings that cannot be "
                               "written are counted."),
                QStringLiteral("File error"), true);
}

void CTallyscribeDlg::RequestStop() {
  SetMarks(dataFlags, kStopRequested);
  SetMarks(timeFlags, kStopRequested);
}

void CTallyscribeDlg::WaitForThreads(bool withWaitWindow) {
  const auto ended = [this] { return ThreadsEnded(); };
  if (withWaitWindow) {
    WaitWithWindow(this, kIddWaitTallyscribe, ended);
  } else {
    WaitLoop(ended);
  }
}

void CTallyscribeDlg::OnStop() {
  const BusyGuard::Scope busy = busyGuard.Enter();
  if (!busy || state != RunState::kRunning) return;
  RequestStop();
  WaitForThreads(true);
  FinishRun();
}

void CTallyscribeDlg::ShowCount() {
  countLabel->setText(CountText(readingCount.load(std::memory_order_relaxed)));
}

void CTallyscribeDlg::FinishRun() {
  if (state == RunState::kIdle) return;
  state = RunState::kIdle;
  if (tickTimer != 0) {
    killTimer(tickTimer);
    tickTimer = 0;
  }
  if (dataThread.joinable()) dataThread.join();
  // The count the file holds, not the one of the last tick.
  ShowCount();
  runButton->setEnabled(true);
  const bool stopHadFocus = stopButton->hasFocus();
  stopButton->setEnabled(false);
  if (stopHadFocus) runButton->setFocus();

  const std::uint64_t refused = logFile.FailedLines();
  const bool closed = logFile.Close();
  if (refused > 0) {
    char text[96];
    std::snprintf(text, sizeof text, "%llu readings could not be written to the log file.",
                  static_cast<unsigned long long>(refused));
    ReportMessage(context, this, QString::fromLatin1(text), QStringLiteral("File error"), true);
  } else if (!closed) {
    ReportMessage(context, this,
                  QStringLiteral("The log file could not be saved completely; readings may "
                                 "be missing."),
                  QStringLiteral("File error"), true);
  }
}

void CTallyscribeDlg::CloseSteps() {
  // Nothing else runs meanwhile: done() has put off a close asked inside other work, and
  // the destructor comes last.
  const BusyGuard::Scope busy = busyGuard.Enter();
  if (state != RunState::kIdle || DataThreadAlive()) {
    RequestStop();
    if (tickTimer != 0) {
      killTimer(tickTimer);
      tickTimer = 0;
    }
    WaitForThreads(false);
    FinishRun();
  }
  // Also the file of a run whose thread could not be started.
  logFile.Close();
}

void CTallyscribeDlg::done(int result) {
  // Asked inside other work (Stop waiting for the threads, a box at the end of a run):
  // the window closes once that is over.
  if (busyGuard.DeferClose(this)) return;
  CloseSteps();
  QDialog::done(result);
}

void CTallyscribeDlg::OnOpen() {
  const std::optional<QString> folder =
      context.files.BrowseFolder(nullptr, QStringLiteral("Select a folder"));
  if (folder && !folder->isEmpty()) folderEdit->setText(*folder);
}

void CTallyscribeDlg::OnDateString() {
  fileNameEdit->setText(MakeDateFileName(context.clock.Now()));
}

void CTallyscribeDlg::OnRuntimeChanged(const QString& text) {
  runtimeSeconds.store(ParseRuntimeText(text), std::memory_order_relaxed);
}

void CTallyscribeDlg::OnRuntimeDeltaPos(int step) {
  const std::int32_t stepped = StepRuntime(runtimeSeconds.load(std::memory_order_relaxed), step);
  runtimeSeconds.store(stepped, std::memory_order_relaxed);
  runtimeEdit->setText(QString::number(stepped));
}

}  // namespace lr51
