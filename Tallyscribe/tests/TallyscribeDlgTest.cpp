// The dialog driven as a user drives it, offscreen, against the simulated instrument:
// the template, a run with the defaults, Stop, no instrument, closing during a run, a
// medium that fills up, the refusals before a run and the runtime field with its spin.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <csignal>
#include <filesystem>
#include <memory>

#include "Tallyscribe/CTallyscribeDlg.h"
#include "Tallyscribe/CUpDownCtrl.h"
#include "Tallyscribe/LoggerThreads.h"
#include "Tallyscribe/TallyscribeIds.h"
#include "Tallyscribe/tests/TestFiles.h"
#include "shell/CSystemMenu.h"
#include "shell/CWaitDlg.h"
#include "shell/DialogUnits.h"
#include "shell/lines/testing/FileSizeLimit.h"
#include "shell/testing/TestContext.h"
#include "shell/testing/TextFit.h"
#include "shell/testing/WaitUntil.h"
#include "sim/SimPlatform.h"

namespace lr51 {
namespace {

using testing::LogLines;
using testing::ReadBytes;
using testing::TempFolder;
using testing::Utf16Lines;

constexpr double kRate = 4000.0;
constexpr char kSteadyLine[] = "14:05:09.000;20";  // manual clock, light 20 at stage 0

class TallyscribeDlgTest : public ::testing::Test {
 protected:
  explicit TallyscribeDlgTest(TestContext::ClockKind clock = TestContext::ClockKind::kManual)
      : test(platform, clock) {
    SimLight steady;
    steady.lightLevel = 20.0;
    steady.noise = 0.0;
    steady.driftAmplitude = 0.0;
    instrument.SetLight(steady);
    dlg = std::make_unique<CTallyscribeDlg>(test.Context());
    dlg->show();
  }
  ~TallyscribeDlgTest() override {
    dlg.reset();
    instrument.SetPacing(SimPacing::kOnDemand);
  }

  template <typename T>
  T* Control(int id) {
    T* control = dlg->findChild<T*>(QString::number(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
  }
  QString Text(int id) { return Control<QLabel>(id)->text(); }
  void Type(int id, const QString& text) {
    auto* edit = Control<QLineEdit>(id);
    edit->clear();
    QTest::keyClicks(edit, text);
  }
  void Click(int id) { QTest::mouseClick(Control<QPushButton>(id), Qt::LeftButton); }
  void ChooseLog(const char* name) {
    Type(kIdcFolder, QPath(folder));
    Type(kIdcFileName, QString::fromLatin1(name));
  }
  std::uint64_t Count() { return Text(kIdcCount).toULongLong(); }
  bool Running() {
    return !Control<QPushButton>(kIdcRun)->isEnabled() &&
           Control<QPushButton>(kIdcStop)->isEnabled();
  }
  bool Idle() {
    return Control<QPushButton>(kIdcRun)->isEnabled() &&
           !Control<QPushButton>(kIdcStop)->isEnabled();
  }
  // Another writer gets the file only when the run has closed it.
  bool FileClosed(const std::string& path) {
    CLineFile other;
    other.fileName = QString::fromStdString(path);
    return other.Open() == 1;
  }

  SimPlatform platform;
  SimInstrument& instrument = platform.AddInstrument();
  TestContext test;
  TempFolder folder;
  std::unique_ptr<CTallyscribeDlg> dlg;
};

class TallyscribeDlgRealClockTest : public TallyscribeDlgTest {
 protected:
  TallyscribeDlgRealClockTest() : TallyscribeDlgTest(TestContext::ClockKind::kSystem) {}
};

// Every text of the window fits its control; registered once more under the fonts the
// setup installs at 96 and 120 dpi (FONTS in CMakeLists.txt).
TEST_F(TallyscribeDlgTest, EveryTextFitsItsControl) {
  if (const auto missing = SetupFontsMissing()) GTEST_SKIP() << *missing;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
  EXPECT_TRUE(EveryTextFits(*dlg));
}

TEST_F(TallyscribeDlgTest, TemplateControlsTextsPlacesAndTips) {
  const DialogUnits units = DialogUnits::Dialog();
  EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Lumenrider51-K7 Tallyscribe"));
  EXPECT_EQ(dlg->size(), units.Size(485, 110));
  EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize());  // fixed size
  EXPECT_FALSE(dlg->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(dlg->windowFlags() & Qt::WindowMaximizeButtonHint);

  struct Row {
    int id;
    const char* kind;
    const char* text;  // of buttons and labels
    int x, y, cx, cy;
  };
  const Row rows[] = {
      {kIdcFolder, "QLineEdit", "", 50, 7, 372, 14},
      {kIdcOpen, "QPushButton", "Open", 428, 7, 50, 14},
      {kIdcFileName, "QLineEdit", "", 50, 24, 190, 14},
      {kIdcDateString, "QPushButton", "DateString", 243, 25, 50, 14},
      {kIdcRuntime, "QLineEdit", "1", 50, 42, 40, 14},
      {kIdcRuntimeSpin, "lr51::CUpDownCtrl", "", 90, 42, 11, 14},
      // The closed box: the template's height of 30 holds the dropped list as well.
      {kIdcAmplification, "QComboBox", "0", 50, 60, 38, 14},
      {kIdcRun, "QPushButton", "Run", 134, 62, 85, 35},
      {kIdcStop, "QPushButton", "Stop", 220, 62, 85, 35},
      {kIdcCount, "QLabel", "0", 389, 47, 81, 14},
      {kIdcRuntimeShown, "QLabel", "0", 389, 63, 81, 14},
      {kIdcProgress, "QProgressBar", "", 345, 80, 125, 14},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    auto* control = Control<QWidget>(row.id);
    ASSERT_NE(control, nullptr);
    EXPECT_STREQ(control->metaObject()->className(), row.kind);
    EXPECT_EQ(control->geometry(), units.Rect(row.x, row.y, row.cx, row.cy));
    QString text;
    if (auto* b = qobject_cast<QPushButton*>(control)) text = b->text();
    if (auto* l = qobject_cast<QLabel*>(control)) text = l->text();
    if (auto* e = qobject_cast<QLineEdit*>(control)) text = e->text();
    if (auto* c = qobject_cast<QComboBox*>(control)) text = c->currentText();
    EXPECT_EQ(text, QString::fromLatin1(row.text));
  }

  // The labels without a number, found by their text and place.
  struct Static {
    const char* text;
    int x, y, cx, cy;
    bool shown;
  };
  const Static statics[] = {
      {"Path", 7, 7, 26, 14, true},           {"Filename", 7, 24, 41, 14, true},
      {"Runtime", 7, 42, 41, 14, true},       {"Seconds (0 for endless)", 104, 42, 84, 14, true},
      {"Amplification", 7, 59, 41, 14, true}, {"Count", 345, 47, 41, 14, true},
      {"Runtime", 345, 63, 41, 14, false},
  };
  for (const Static& s : statics) {
    SCOPED_TRACE(s.text);
    const QRect place = units.Rect(s.x, s.y, s.cx, s.cy);
    int found = 0;
    for (QLabel* label : dlg->findChildren<QLabel*>()) {
      // At its place and height; never narrower than its template, nor than its text.
      if (label->text() == QString::fromLatin1(s.text) && label->pos() == place.topLeft() &&
          label->height() == place.height()) {
        ++found;
        EXPECT_EQ(label->isVisible(), s.shown);
        EXPECT_GE(label->width(), place.width());
        EXPECT_GE(label->width(), label->sizeHint().width());
      }
    }
    EXPECT_EQ(found, 1);
  }
  EXPECT_FALSE(Control<QLabel>(kIdcRuntimeShown)->isVisible());

  struct Tip {
    int id;
    const char* tip;
  };
  const Tip tips[] = {
      {kIdcOpen, "Select Path"},
      {kIdcDateString, "Creates a date stamp as a file name"},
      {kIdcRuntime, "Measurement runtime in seconds. 0 for endless"},
      {kIdcRun, "Start measurement"},
      {kIdcStop, "Stop measurement"},
      {kIdcAmplification, "Amplification factor"},
  };
  for (const Tip& t : tips)
    EXPECT_EQ(Control<QWidget>(t.id)->toolTip(), QString::fromLatin1(t.tip));

  // Settings and the state after OnInitDialog.
  auto* box = Control<QComboBox>(kIdcAmplification);
  ASSERT_EQ(box->count(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(box->itemText(i), QString::number(i));
  EXPECT_FALSE(box->isEditable());
  EXPECT_EQ(dlg->runtimeSeconds.load(), 1);
  EXPECT_EQ(Control<CUpDownCtrl>(kIdcRuntimeSpin)->Lower(), 0);
  EXPECT_EQ(Control<CUpDownCtrl>(kIdcRuntimeSpin)->Upper(), 100);
  auto* progress = Control<QProgressBar>(kIdcProgress);
  EXPECT_EQ(progress->minimum(), 0);
  EXPECT_EQ(progress->maximum(), 10);
  EXPECT_TRUE(Idle());

  // The About entry, after a separator, in the menu that stands in for the system menu.
  auto* menu = dlg->findChild<CSystemMenu*>();
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> actions = menu->Menu()->actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_TRUE(actions[0]->isSeparator());
  EXPECT_EQ(actions[1]->data().toInt(), kIdmAboutBox);
  EXPECT_EQ(actions[1]->text(), QStringLiteral("&Informationen zu Tallyscribe..."));
}

// The defaults (runtime 1, stage 0): line 1 "0", then the readings of about one second
// after the warm-up, every one of them, and the completion box.
TEST_F(TallyscribeDlgRealClockTest, DefaultsLogAboutOneSecondAndReportCompletion) {
  instrument.SetPacing(SimPacing::kPaced, kRate);
  ChooseLog("run1");
  Click(kIdcRun);
  EXPECT_TRUE(Running());
  ASSERT_TRUE(test.messages.WaitForBoxes(1));
  const RecordedBox box = test.messages.Box(0);
  EXPECT_EQ(box.caption, QStringLiteral("Complete"));
  EXPECT_EQ(box.text, QStringLiteral("The measurement has been completed"));
  EXPECT_EQ(box.icon, MessageIcon::kInformation);
  EXPECT_EQ(box.owner, dlg.get());
  ASSERT_TRUE(WaitUntil([this] { return Idle(); }));

  const std::string path = folder.File("run1.csv");
  EXPECT_TRUE(FileClosed(path));
  const std::vector<std::string> lines = LogLines(path);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "0");
  EXPECT_EQ(lines.size() - 1, instrument.Counters().delivered - kWarmUpReports);
  EXPECT_EQ(Count(), lines.size() - 1);
  EXPECT_EQ(instrument.WrittenTo(SimInterface::kMeasurement),
            (std::vector<std::vector<std::uint8_t>>{{0x00, 0x00}}));
  // Every reading line is "HH:MM:SS.mmm;value"; the stamps span about the runtime.
  const QRegularExpression shape(
      QStringLiteral("^(\\d\\d):(\\d\\d):(\\d\\d)\\.(\\d\\d\\d);\\d{1,5}$"));
  const auto millis = [&](const std::string& line) {
    const auto m = shape.match(QString::fromStdString(line));
    return ((m.captured(1).toInt() * 60 + m.captured(2).toInt()) * 60 + m.captured(3).toInt()) *
               1000 +
           m.captured(4).toInt();
  };
  for (std::size_t i = 1; i < lines.size(); ++i) {
    ASSERT_TRUE(shape.match(QString::fromStdString(lines[i])).hasMatch()) << lines[i];
  }
  const int span = (millis(lines.back()) - millis(lines[1]) + 86400000) % 86400000;
  EXPECT_GT(span, 500);    // not ended at once
  EXPECT_LT(span, 10000);  // and not left running
  EXPECT_TRUE(test.debug.Contains("Complete: The measurement has been completed\n"));
}

// Runtime 0 runs until Stop. Stop shows wait window 131 while the read in progress
// finishes (here one the instrument never answers, logged as 0), then the final count.
TEST_F(TallyscribeDlgTest, RuntimeZeroRunsUntilStopBehindTheWaitWindow) {
  instrument.SetPacing(SimPacing::kPaced, kRate);
  ChooseLog("endless");
  Type(kIdcRuntime, QStringLiteral("0"));
  Click(kIdcRun);
  ASSERT_TRUE(WaitUntil([this] { return Count() > 0; }));
  // No runtime ends it: with an hour on the clock, two more ticks find it still running
  // (a tick that found it over would have been the last).
  test.manualClock.Advance(std::chrono::hours(1));
  int ticks = 0;
  const QMetaObject::Connection tick = QObject::connect(
      Control<QProgressBar>(kIdcProgress), &QProgressBar::valueChanged, [&] { ++ticks; });
  EXPECT_TRUE(WaitUntil([&] { return ticks >= 2 || test.messages.Count() > 0; }));
  QObject::disconnect(tick);
  EXPECT_EQ(test.messages.Count(), 0u);
  EXPECT_TRUE(Running());

  // From now on nothing arrives: once the reports already waiting are read, the read in
  // progress lasts its whole bound, and Stop must wait for it.
  instrument.SetNoAnswer(true);
  ASSERT_TRUE(WaitUntil([this] {
    return instrument.Queued(SimInterface::kMeasurement) == 0 && instrument.ReadsInFlight() > 0;
  }));
  QString waitTitle, waitText;
  bool waitShown = false;
  QTimer::singleShot(100, dlg.get(), [&] {
    if (auto* wait = dlg->findChild<CWaitDlg*>()) {
      waitShown = wait->isVisible();
      waitTitle = wait->windowTitle();
      if (auto* label = wait->findChild<QLabel*>()) waitText = label->text();
    }
  });
  Click(kIdcStop);
  EXPECT_TRUE(waitShown);
  EXPECT_EQ(waitTitle, QStringLiteral("Einen Moment..."));
  EXPECT_EQ(waitText, QStringLiteral("Bitte warten, die Messung wird beendet!"));
  EXPECT_EQ(dlg->findChild<CWaitDlg*>(), nullptr);
  EXPECT_TRUE(Idle());
  EXPECT_FALSE(dlg->DataThreadAlive());

  const std::string path = folder.File("endless.csv");
  EXPECT_TRUE(FileClosed(path));
  const std::vector<std::string> lines = LogLines(path);
  EXPECT_EQ(Count(), lines.size() - 1);       // the label agrees with the file
  EXPECT_EQ(lines.back(), "15:05:09.000;0");  // an hour on, by the clock moved above
  const std::uint64_t read = instrument.Counters().delivered - kWarmUpReports;
  EXPECT_GE(lines.size() - 1, read + 1);
  // Stop says nothing, and no completion is on its way: nothing waits in the queue, and
  // no tick is left to find the run over.
  ASSERT_TRUE(DispatchPosted());
  EXPECT_EQ(test.messages.Count(), 0u);
  EXPECT_TRUE(QAbstractEventDispatcher::instance()->registeredTimers(dlg.get()).isEmpty());
  EXPECT_EQ(LogLines(path).size(), lines.size());
}

// Stop's wait dispatches the window's events: Stop again, the close box and Escape all
// come into it. Only the Stop acts, behind one wait window; the close follows once the
// Stop is over, with the file closed.
TEST_F(TallyscribeDlgTest, StopAndCloseInsideTheStopWaitLeaveItToTheStop) {
  instrument.SetPacing(SimPacing::kPaced, kRate);
  ChooseLog("inside");
  Type(kIdcRuntime, QStringLiteral("0"));
  Click(kIdcRun);
  ASSERT_TRUE(WaitUntil([this] { return Count() > 0; }));
  // Nothing arrives any more: the read in progress lasts its whole bound.
  instrument.SetNoAnswer(true);
  ASSERT_TRUE(WaitUntil([this] {
    return instrument.Queued(SimInterface::kMeasurement) == 0 && instrument.ReadsInFlight() > 0;
  }));
  bool pressed = false;
  bool visibleAfterClose = false;
  int waitWindows = 0;
  QTimer::singleShot(50, dlg.get(), [&] {
    Click(kIdcStop);
    dlg->close();
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    visibleAfterClose = dlg->isVisible();
    waitWindows = static_cast<int>(dlg->findChildren<CWaitDlg*>().size());
    pressed = true;
  });
  Click(kIdcStop);
  EXPECT_TRUE(pressed);
  EXPECT_TRUE(visibleAfterClose) << "closed inside the wait";
  EXPECT_EQ(waitWindows, 1);
  EXPECT_FALSE(dlg->DataThreadAlive());
  EXPECT_EQ(dlg->findChild<CWaitDlg*>(), nullptr);

  ASSERT_TRUE(WaitUntil([this] { return !dlg->isVisible(); })) << "the close was lost";
  const std::string path = folder.File("inside.csv");
  EXPECT_TRUE(FileClosed(path));
  EXPECT_EQ(Count(), LogLines(path).size() - 1);
  EXPECT_EQ(test.messages.Count(), 0u);
  EXPECT_TRUE(QAbstractEventDispatcher::instance()->registeredTimers(dlg.get()).isEmpty());
}

// No instrument: the run ends at the next tick with an error box, the file (stage 5
// here) keeps just its first line and is closed, and the dialog is idle again.
TEST_F(TallyscribeDlgTest, NoInstrumentEndsTheRunWithADeviceError) {
  SimPlatform empty;
  TestContext emptyTest(empty, TestContext::ClockKind::kManual);
  CTallyscribeDlg lonely(emptyTest.Context());
  lonely.show();
  lonely.findChild<QLineEdit*>(QString::number(kIdcFolder))->setText(QPath(folder));
  lonely.findChild<QLineEdit*>(QString::number(kIdcFileName))->setText(QStringLiteral("none"));
  lonely.findChild<QComboBox*>(QString::number(kIdcAmplification))->setCurrentIndex(5);
  auto* run = lonely.findChild<QPushButton*>(QString::number(kIdcRun));
  auto* stop = lonely.findChild<QPushButton*>(QString::number(kIdcStop));
  QTest::mouseClick(run, Qt::LeftButton);
  EXPECT_TRUE(stop->isEnabled());
  ASSERT_TRUE(emptyTest.messages.WaitForBoxes(1));
  const RecordedBox box = emptyTest.messages.Box(0);
  EXPECT_EQ(box.caption, QStringLiteral("Device Error"));
  EXPECT_EQ(box.text, QStringLiteral("No Lumenrider51-K7 found"));
  EXPECT_EQ(box.icon, MessageIcon::kError);
  ASSERT_TRUE(WaitUntil([&] { return run->isEnabled() && !stop->isEnabled(); }));
  EXPECT_FALSE(lonely.DataThreadAlive());
  const std::string path = folder.File("none.csv");
  EXPECT_TRUE(FileClosed(path));
  EXPECT_EQ(ReadBytes(path), (std::vector<std::uint8_t>{0x35, 0x00, 0x0D, 0x00, 0x0A, 0x00}));
  EXPECT_TRUE(emptyTest.debug.Contains("ERROR: DATA-Thread: No LR51!\n"));
  EXPECT_EQ(emptyTest.messages.Count(), 1u);
}

// Unplugging during a run ends it by itself: one 0 for the failed read, an error box, the
// file closed and the label agreeing with it, the dialog idle again.
TEST_F(TallyscribeDlgTest, UnpluggedInstrumentEndsTheRunWithADeviceError) {
  instrument.SetPacing(SimPacing::kPaced, kRate);
  ChooseLog("unplugged");
  Type(kIdcRuntime, QStringLiteral("0"));
  Click(kIdcRun);
  ASSERT_TRUE(WaitUntil([this] { return Count() > 0; }));
  platform.Unplug(instrument);
  ASSERT_TRUE(test.messages.WaitForBoxes(1));
  const RecordedBox box = test.messages.Box(0);
  EXPECT_EQ(box.caption, QStringLiteral("Device Error"));
  EXPECT_EQ(
      box.text,
      QStringLiteral(
          "The Lumenrider51-K7 was disconnected. The log holds the readings taken until then."));
  EXPECT_EQ(box.icon, MessageIcon::kError);
  ASSERT_TRUE(WaitUntil([this] { return Idle(); }));
  const std::string path = folder.File("unplugged.csv");
  EXPECT_TRUE(FileClosed(path));
  const std::vector<std::string> lines = LogLines(path);
  EXPECT_EQ(lines.back(), "14:05:09.000;0");
  EXPECT_EQ(Count(), lines.size() - 1);
  EXPECT_EQ(test.messages.Count(), 1u);
}

// Closing the window during a run, by the close box or by Escape, waits for the threads
// and keeps every line: the file holds exactly one line per report after the warm-up.
TEST_F(TallyscribeDlgTest, CloseDuringRunKeepsEveryLineExactBytes) {
  struct Way {
    const char* name;
    std::function<void(QDialog&)> close;
  };
  const Way ways[] = {
      {"close", [](QDialog& d) { d.close(); }},
      {"escape", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    instrument.ResetCounters();
    dlg = std::make_unique<CTallyscribeDlg>(test.Context());
    dlg->show();
    instrument.SetPacing(SimPacing::kPaced, kRate);
    ChooseLog(way.name);
    Type(kIdcRuntime, QStringLiteral("0"));
    Click(kIdcRun);
    ASSERT_TRUE(WaitUntil([this] { return dlg->readingCount.load() >= 50; }));
    way.close(*dlg);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(dlg->DataThreadAlive());
    instrument.SetPacing(SimPacing::kOnDemand);

    const std::string path = folder.File(std::string(way.name) + ".csv");
    EXPECT_TRUE(FileClosed(path));
    const std::uint64_t lines = instrument.Counters().delivered - kWarmUpReports;
    std::vector<std::string> expected{"0"};
    expected.insert(expected.end(), lines, kSteadyLine);
    EXPECT_EQ(ReadBytes(path), Utf16Lines(expected));
    EXPECT_EQ(test.messages.Count(), 0u);
  }
}

// An instrument that is found but sends nothing: each of the 200 settling reads after the
// stage change would wait its whole bound of 1 s. Stop and closing the window answer
// within about one read bound, and the file keeps its first line alone.
TEST_F(TallyscribeDlgTest, StopAndCloseAnswerWithinAReadBoundDuringTheSettlingReads) {
  struct Way {
    const char* name;
    std::function<void()> end;
  };
  const Way ways[] = {
      {"stop", [this] { Click(kIdcStop); }},
      {"close", [this] { dlg->close(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    dlg = std::make_unique<CTallyscribeDlg>(test.Context());
    dlg->show();
    ChooseLog(way.name);
    Click(kIdcRun);
    ASSERT_TRUE(Running());
    ASSERT_TRUE(WaitUntil([this] { return instrument.ReadsInFlight() > 0; }));
    const auto asked = std::chrono::steady_clock::now();
    way.end();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - asked);
    RecordProperty(std::string(way.name) + "AnsweredMs", static_cast<int>(took.count()));
    EXPECT_LT(took, std::chrono::milliseconds(1500));
    EXPECT_FALSE(dlg->DataThreadAlive());
    EXPECT_EQ(ReadBytes(folder.File(std::string(way.name) + ".csv")), Utf16Lines({"0"}));
  }
  EXPECT_EQ(instrument.Counters().delivered, 0u);
  EXPECT_EQ(test.messages.Count(), 0u);
}

// A medium that fills up during the run (a file size limit stands in for it): the first
// refused line is told at once, once, while the run goes on; the file ends with its last
// whole line, and at the end the user is told how many readings could not be written.
// The count shows what the file holds.
TEST_F(TallyscribeDlgTest, RefusedWritesAreToldAtOnceAndCountedAtTheEndExactBytes) {
  constexpr std::size_t kLine = 2 * (sizeof kSteadyLine - 1 + 2);
  constexpr rlim_t kRoom = 6 + 10 * kLine + kLine / 2;  // line 1, ten lines and a half
  struct rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit limited = before;
  limited.rlim_cur = kRoom;

  instrument.SetPacing(SimPacing::kPaced, kRate);
  ChooseLog("full");
  Type(kIdcRuntime, QStringLiteral("0"));
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  Click(kIdcRun);
  const bool told = test.messages.WaitForBoxes(1);
  const bool runningWhenTold = Running();
  // More lines refused and more ticks: the notice is not repeated.
  const std::uint64_t refusedWhenTold = dlg->logFile.FailedLines();
  int ticks = 0;
  const QMetaObject::Connection tick = QObject::connect(
      Control<QProgressBar>(kIdcProgress), &QProgressBar::valueChanged, [&] { ++ticks; });
  const bool goneOn =
      WaitUntil([&] { return dlg->logFile.FailedLines() >= refusedWhenTold + 20 && ticks >= 2; });
  QObject::disconnect(tick);
  const std::size_t boxesWhileRunning = test.messages.Count();
  Click(kIdcStop);
  setrlimit(RLIMIT_FSIZE, &before);
  instrument.SetPacing(SimPacing::kOnDemand);
  ASSERT_TRUE(told);
  EXPECT_TRUE(runningWhenTold);
  EXPECT_TRUE(goneOn);
  EXPECT_EQ(boxesWhileRunning, 1u);

  const std::string path = folder.File("full.csv");
  std::vector<std::string> expected{"0"};
  expected.insert(expected.end(), 10, kSteadyLine);
  EXPECT_EQ(ReadBytes(path), Utf16Lines(expected));
  EXPECT_EQ(Text(kIdcCount), QStringLiteral("10"));
  const std::uint64_t refused = instrument.Counters().delivered - kWarmUpReports - 10;
  ASSERT_EQ(test.messages.Count(), 2u);
  const RecordedBox notice = test.messages.Box(0);
  EXPECT_EQ(notice.caption, QStringLiteral("File error"));
  EXPECT_EQ(notice.text,
            QStringLiteral("A reading could not be written to the log file; the disk may be full. "
                           "The measurement goes on, and the readings that cannot be written are "
                           "counted."));
  EXPECT_EQ(notice.icon, MessageIcon::kError);
  EXPECT_EQ(notice.owner, dlg.get());
  const RecordedBox summary = test.messages.Box(1);
  EXPECT_EQ(summary.caption, QStringLiteral("File error"));
  EXPECT_EQ(summary.text, QString::number(refused) +
                              QStringLiteral(" readings could not be written to the log file."));
  EXPECT_EQ(summary.icon, MessageIcon::kError);
  EXPECT_TRUE(Idle());
}

// One reading refused and the next ones taken again (a medium that had a moment's trouble):
// the user is told at once and at the end, where "1" is counted. (Unseen before: with the
// checks asking for more than one refused line, a run that lost one reading ended as if
// it had lost none.)
TEST_F(TallyscribeDlgTest, ASingleRefusedReadingIsToldAtOnceAndCountedAtTheEnd) {
  constexpr std::size_t kLine = 2 * (sizeof kSteadyLine - 1 + 2);
  ChooseLog("one");
  Type(kIdcRuntime, QStringLiteral("0"));
  Click(kIdcRun);
  ASSERT_TRUE(Running());
  // Each batch is sent while the thread waits in a read, no more than the queue holds;
  // back in a read, the thread has written the line of every report before.
  std::uint64_t sent = 0;
  const auto taken = [&] {
    return WaitUntil(
        [&] { return instrument.Counters().delivered == sent && instrument.ReadsInFlight() == 1; });
  };
  const auto send = [&](std::uint64_t reports) {
    while (reports > 0) {
      if (!taken()) return false;
      const std::uint64_t batch = std::min<std::uint64_t>(50, reports);
      instrument.Emit(batch);
      sent += batch;
      reports -= batch;
    }
    return taken();
  };
  ASSERT_TRUE(send(kWarmUpReports + 3));
  {
    const FileSizeLimit full(6 + 3 * kLine);  // line 1 and three readings
    ASSERT_TRUE(full.Ok());
    ASSERT_TRUE(send(1));
  }
  ASSERT_EQ(dlg->logFile.FailedLines(), 1u);
  ASSERT_TRUE(test.messages.WaitForBoxes(1)) << "the refused reading was not told";
  ASSERT_TRUE(send(2));
  QTimer::singleShot(20, dlg.get(), [this] { instrument.Emit(1); });  // for the read Stop awaits
  Click(kIdcStop);
  ASSERT_TRUE(Idle());

  EXPECT_EQ(ReadBytes(folder.File("one.csv")),
            Utf16Lines({"0", kSteadyLine, kSteadyLine, kSteadyLine, kSteadyLine, kSteadyLine,
                        kSteadyLine}));
  ASSERT_EQ(test.messages.Count(), 2u);
  EXPECT_EQ(test.messages.Box(0).caption.toStdString(), "File error");
  EXPECT_EQ(test.messages.Box(1).caption.toStdString(), "File error");
  EXPECT_EQ(test.messages.Box(1).text.toStdString(),
            "1 readings could not be written to the log file.");
}

// A refused check shows its box and changes nothing: no file, no thread, still idle.
TEST_F(TallyscribeDlgTest, RefusedChecksChangeNothing) {
  testing::WriteBytes(folder.File("taken.csv"), {'o', 'l', 'd'});
  struct Row {
    QString folder;
    const char* name;
    const char* caption;
    const char* text;
  };
  const Row rows[] = {
      {{}, "x", "Input error", "No storage location was specified."},
      {QPath(folder), "", "Input error", "No file name was specified."},
      {QPath(folder), "taken", "File error",
       "The specified file already exists. Please change the file name."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    test.messages.Clear();
    Type(kIdcFolder, row.folder);
    Type(kIdcFileName, QString::fromLatin1(row.name));
    Click(kIdcRun);
    ASSERT_EQ(test.messages.Count(), 1u);
    EXPECT_EQ(test.messages.Box(0).caption, QString::fromLatin1(row.caption));
    EXPECT_EQ(test.messages.Box(0).text, QString::fromLatin1(row.text));
    EXPECT_EQ(test.messages.Box(0).icon, MessageIcon::kError);
    EXPECT_TRUE(Idle());
    EXPECT_EQ(Control<QLineEdit>(kIdcFolder)->text(), row.folder);  // the fields keep it
  }
  EXPECT_FALSE(dlg->DataThreadAlive());
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"taken.csv"}));
  EXPECT_EQ(ReadBytes(folder.File("taken.csv")), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  EXPECT_FALSE(test.debug.Contains("Success: Thread: 'StartThread_Data' gestartet\n"));
}

// Regression: in a folder others may write to, another user made the log's name a link to
// a file of their choosing, and the run created and filled the link's target. The name is
// taken: a run never writes through a link, whatever it leads to or whether it leads
// anywhere, and says so as for any file that is there already.
TEST_F(TallyscribeDlgTest, APlantedLinkAtTheLogsNameIsRefusedAndNothingGoesThroughIt) {
  const std::string shared = folder.File("shared");
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
  const std::string victim = folder.File("victim.csv");
  const std::vector<std::uint8_t> victimBytes = {'m', 'i', 'n', 'e'};
  testing::WriteBytes(victim, victimBytes);
  const std::string pipe = folder.File("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
  const std::string nowhere = folder.File("made-by-the-link.csv");
  for (const std::string& target : {victim, std::string("/dev/zero"), pipe, nowhere}) {
    SCOPED_TRACE(target);
    const std::string link = shared + "/run1.csv";
    ::unlink(link.c_str());
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    test.messages.Clear();
    Type(kIdcFolder, QString::fromStdString(shared));
    Type(kIdcFileName, QStringLiteral("run1"));
    Click(kIdcRun);
    ASSERT_EQ(test.messages.Count(), 1u);
    EXPECT_EQ(test.messages.Box(0).caption, QStringLiteral("File error"));
    EXPECT_EQ(test.messages.Box(0).text,
              QStringLiteral("The specified file already exists. Please change the file name."));
    EXPECT_TRUE(Idle());
  }
  EXPECT_FALSE(dlg->DataThreadAlive());
  EXPECT_EQ(ReadBytes(victim), victimBytes);
  EXPECT_FALSE(std::filesystem::exists(nowhere)) << "the dangling link's target was made";
}

TEST_F(TallyscribeDlgTest, RuntimeFieldAndSpinRules) {
  enum class Then { kNothing, kClickUp, kClickDown, kKeyUp, kKeyDown };
  struct Row {
    const char* typed;
    Then then;
    std::int32_t seconds;
    const char* field;
  };
  const Row rows[] = {
      {"500", Then::kNothing, 500, "500"},  // a typed value is not clamped
      {"500", Then::kClickUp, 100, "100"},  // the next step clamps it, either way
      {"500", Then::kClickDown, 100, "100"},
      {"100", Then::kClickUp, 100, "100"},
      {"0", Then::kClickDown, 0, "0"},
      {"7", Then::kClickUp, 8, "8"},
      {"7", Then::kKeyUp, 8, "8"},
      {"7", Then::kKeyDown, 6, "6"},
      {"12ab3", Then::kNothing, 123, "123"},  // only digits can be typed
      {"", Then::kNothing, 0, ""},
      {"99999999999", Then::kNothing, 2147483647, "99999999999"},
      {"99999999999", Then::kClickDown, 100, "100"},
  };
  auto* spin = Control<CUpDownCtrl>(kIdcRuntimeSpin);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.typed) + " then " + std::to_string(static_cast<int>(row.then)));
    Type(kIdcRuntime, QString::fromLatin1(row.typed));
    switch (row.then) {
      case Then::kNothing:
        break;
      case Then::kClickUp:
        QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
        break;
      case Then::kClickDown:
        QTest::mouseClick(spin->DownButton(), Qt::LeftButton);
        break;
      case Then::kKeyUp:
        QTest::keyClick(spin, Qt::Key_Up);
        break;
      case Then::kKeyDown:
        QTest::keyClick(spin, Qt::Key_Down);
        break;
    }
    EXPECT_EQ(dlg->runtimeSeconds.load(), row.seconds);
    EXPECT_EQ(Control<QLineEdit>(kIdcRuntime)->text(), QString::fromLatin1(row.field));
  }
}

// Tab walks the controls in the template's order; Enter presses the focused button and
// does nothing in a field (it neither browses nor closes the window).
TEST_F(TallyscribeDlgTest, KeyboardTabOrderAndEnter) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
  Control<QWidget>(kIdcFolder)->setFocus();
  const int order[] = {kIdcFolder,  kIdcOpen,        kIdcFileName,      kIdcDateString,
                       kIdcRuntime, kIdcRuntimeSpin, kIdcAmplification, kIdcRun};
  for (const int id : order) {
    EXPECT_EQ(QApplication::focusWidget(), Control<QWidget>(id)) << id;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }

  Control<QWidget>(kIdcFolder)->setFocus();
  QTest::keyClick(Control<QWidget>(kIdcFolder), Qt::Key_Return);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_TRUE(test.files.FolderTitles().empty());
  Control<QWidget>(kIdcOpen)->setFocus();
  QTest::keyClick(Control<QWidget>(kIdcOpen), Qt::Key_Return);
  EXPECT_EQ(test.files.FolderTitles().size(), 1u);
  EXPECT_TRUE(dlg->isVisible());
}

TEST_F(TallyscribeDlgTest, OpenBrowsesForAFolderAndDateStringNamesTheFile) {
  Type(kIdcFolder, QStringLiteral("/before"));
  test.files.QueueFolder(QStringLiteral("/chosen/folder"));
  Click(kIdcOpen);
  EXPECT_EQ(Control<QLineEdit>(kIdcFolder)->text(), QStringLiteral("/chosen/folder"));
  Click(kIdcOpen);  // cancelled: nothing changes
  EXPECT_EQ(Control<QLineEdit>(kIdcFolder)->text(), QStringLiteral("/chosen/folder"));
  EXPECT_EQ(test.files.FolderTitles(), (std::vector<QString>{QStringLiteral("Select a folder"),
                                                             QStringLiteral("Select a folder")}));

  Click(kIdcDateString);
  EXPECT_EQ(Control<QLineEdit>(kIdcFileName)->text(), QStringLiteral("2025-03-07_14-05-09.csv"));
}

}  // namespace
}  // namespace lr51
