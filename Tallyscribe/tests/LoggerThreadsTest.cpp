// DataThread and TimeThread against the simulated instrument, without a window: a small
// stand-in for the dialog answers the stage question and owns the marks and the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "Tallyscribe/LoggerThreads.h"
#include "Tallyscribe/PrepareLogFile.h"
#include "Tallyscribe/tests/TestFiles.h"
#include "shell/lines/testing/FileSizeLimit.h"
#include "shell/testing/TestContext.h"
#include "shell/testing/WaitUntil.h"
#include "sim/SimPlatform.h"

namespace lr51 {
namespace {

using namespace std::chrono_literals;
using testing::LogLines;
using testing::ReadBytes;
using testing::TempFolder;
using testing::Utf16Lines;

class FakeDialog final : public LoggerShared {
 public:
  explicit FakeDialog(ToolContext& context) : LoggerShared(context) {
    // As a run before this one left it: every run says how it ended itself.
    dataEnd = RunEnd::kGone;
  }
  // A thread still running when a check failed asks the dialog's questions until it ends.
  ~FakeDialog() override { StopAndJoinThreads(); }
  QWidget* Owner() override { return nullptr; }
  int AmplificationSelection() override {
    stageQuestions.fetch_add(1);
    if (onStageQuestion) onStageQuestion();
    return stage.load();
  }
  std::atomic<int> stage{0};
  std::atomic<int> stageQuestions{0};
  std::function<void()> onStageQuestion;  // set before the thread starts
};

// The threads' own debugger lines, in order. The starter's line ("Success: Thread: ...")
// races with the first line of the thread it started, so it is checked apart; the reading
// thread's priority ("Priority: ...") is what the machine allows.
std::vector<std::string> ThreadLines(const RecordingDebugSink& debug) {
  std::vector<std::string> lines;
  for (const std::string& line : debug.Lines()) {
    if (line.rfind("Success: Thread: ", 0) != 0 && line.rfind("Priority: ", 0) != 0) {
      lines.push_back(line);
    }
  }
  return lines;
}

// The manual clock stands at 14:05:09.000 in Berlin: every line carries that stamp.
constexpr char kStamp[] = "14:05:09.000;";

class LoggerThreadsTest : public ::testing::Test {
 protected:
  LoggerThreadsTest() {
    SimLight steady;
    steady.lightLevel = 20.0;
    steady.noise = 0.0;
    steady.driftAmplitude = 0.0;
    instrument.SetLight(steady);
  }

  void OpenLog(int stage) {
    ASSERT_TRUE(PrepareLogFile(dlg.logFile, QPath(folder), QStringLiteral("log"), stage).ok);
    dlg.stage = stage;
  }
  std::string LogPath() const { return folder.File("log.csv"); }
  void StopAndJoin() {
    SetMarks(dlg.dataFlags, kStopRequested);
    SetMarks(dlg.timeFlags, kStopRequested);
    ASSERT_TRUE(WaitUntil([this] { return HasMarks(dlg.dataFlags, kEnded); }));
    dlg.dataThread.join();
  }
  std::uint64_t Count() const { return dlg.readingCount.load(); }

  SimPlatform platform;
  SimInstrument& instrument = platform.AddInstrument();
  TestContext test{platform, TestContext::ClockKind::kManual};
  TempFolder folder;
  FakeDialog dlg{test.Context()};
};

// The whole file byte for byte: line 1 the stage, then one line per report; a saturated
// reading is 65535, and a read that fails (nothing answers) is logged as 0. The instrument
// sends only what the test emits and fails a counted number of reads, so the file is the
// same on every machine.
TEST_F(LoggerThreadsTest, ExactBytesOfSaturatedReadingsThenFailedReads) {
  constexpr std::uint64_t kSaturated = 20;
  constexpr std::uint64_t kFailed = 20;
  instrument.SetLightLevel(70000.0);  // beyond what 16 bits hold at any stage
  OpenLog(5);
  StartThread_Data(&dlg);
  // The warm-up and the saturated readings, in batches that the instrument's queue holds,
  // each sent while the thread waits in a read.
  const auto taken = [&](std::uint64_t delivered) {
    return instrument.Counters().delivered == delivered && instrument.ReadsInFlight() == 1;
  };
  const auto logged = [&](std::uint64_t lines) {
    return Count() == lines && instrument.ReadsInFlight() == 1;
  };
  const std::uint64_t reports = kWarmUpReports + kSaturated;
  for (std::uint64_t sent = 0; sent < reports;) {
    ASSERT_TRUE(WaitUntil([&] { return taken(sent); })) << sent << " sent";
    const std::uint64_t batch = std::min<std::uint64_t>(50, reports - sent);
    instrument.Emit(batch);
    sent += batch;
  }
  ASSERT_TRUE(WaitUntil([&] { return logged(kSaturated); })) << Count() << " lines";
  // The read in progress and the next ones find nothing; the last of them is the read that
  // Stop waits for.
  instrument.SetNoAnswerReads(kFailed - 1);
  ASSERT_TRUE(WaitUntil([&] { return logged(kSaturated + kFailed - 1); })) << Count() << " lines";
  SetMarks(dlg.dataFlags, kStopRequested);
  instrument.SetNoAnswerReads(1);
  ASSERT_TRUE(WaitUntil([this] { return HasMarks(dlg.dataFlags, kEnded); }));
  dlg.dataThread.join();
  dlg.logFile.Close();

  EXPECT_EQ(instrument.Counters().delivered, reports);
  EXPECT_EQ(Count(), kSaturated + kFailed);
  std::vector<std::string> expected{"5"};
  expected.insert(expected.end(), kSaturated, std::string(kStamp) + "65535");
  expected.insert(expected.end(), kFailed, std::string(kStamp) + "0");
  EXPECT_EQ(ReadBytes(LogPath()), Utf16Lines(expected));

  EXPECT_EQ(dlg.dataEnd, RunEnd::kStopped);
  EXPECT_EQ(dlg.stageQuestions.load(), 1);
  EXPECT_EQ(instrument.WrittenTo(SimInterface::kMeasurement),
            (std::vector<std::vector<std::uint8_t>>{{0x00, 0x05}}));
  EXPECT_EQ(instrument.OpenInterfaces(), 0);  // the run let the instrument go
  EXPECT_TRUE(test.debug.Contains("Success: Thread: 'StartThread_Data' gestartet\n"));
  EXPECT_EQ(ThreadLines(test.debug), (std::vector<std::string>{"SUCCESS: DATA-Thread started!\n",
                                                               "SUCCESS: DATA-Thread end!\n"}));
  EXPECT_EQ(test.messages.Count(), 0u);
}

TEST_F(LoggerThreadsTest, NoInstrumentEndsAtOnceWithoutLines) {
  SimPlatform empty;
  TestContext emptyTest{empty, TestContext::ClockKind::kManual};
  FakeDialog lonely{emptyTest.Context()};
  ASSERT_TRUE(PrepareLogFile(lonely.logFile, QPath(folder), QStringLiteral("log"), 3).ok);
  lonely.runtimeSeconds = 1;
  StartThread_Data(&lonely);
  ASSERT_TRUE(WaitUntil([&] { return HasMarks(lonely.dataFlags, kEnded); }));
  lonely.dataThread.join();
  lonely.logFile.Close();

  EXPECT_EQ(lonely.dataEnd, RunEnd::kFailed);
  EXPECT_EQ(lonely.dataFlags.load(), kRunning | kStopRequested | kEnded);
  EXPECT_EQ(lonely.timeFlags.load(), kStopRequested);  // TimeThread never started
  EXPECT_EQ(lonely.stageQuestions.load(), 0);
  EXPECT_EQ(ReadBytes(LogPath()), Utf16Lines({"3"}));
  EXPECT_TRUE(emptyTest.debug.Contains("Success: Thread: 'StartThread_Data' gestartet\n"));
  EXPECT_EQ(ThreadLines(emptyTest.debug),
            (std::vector<std::string>{"SUCCESS: DATA-Thread started!\n",
                                      "ERROR: DATA-Thread: No LR51!\n"}));
  EXPECT_EQ(emptyTest.messages.Count(), 0u);  // the user hears of it from the dialog
}

// Regression: an unplugged instrument answers every read at once with end of file, and
// the run logged zeros as fast as the disk took them until Stop. Now the first failed read
// is logged as 0 and the run ends by itself.
TEST_F(LoggerThreadsTest, UnpluggedInstrumentEndsTheRunAfterOneZero) {
  instrument.SetPacing(SimPacing::kFreeRunning);
  OpenLog(0);
  dlg.runtimeSeconds = 100;
  StartThread_Data(&dlg);
  ASSERT_TRUE(WaitUntil([this] { return Count() >= 50; }));
  platform.Unplug(instrument);
  ASSERT_TRUE(WaitUntil([this] { return HasMarks(dlg.dataFlags, kEnded); }));
  dlg.dataThread.join();
  dlg.logFile.Close();

  EXPECT_EQ(dlg.dataEnd, RunEnd::kGone);
  EXPECT_TRUE(HasMarks(dlg.timeFlags, kEnded));  // TimeThread did not outlive the run
  const std::vector<std::string> lines = LogLines(LogPath());
  ASSERT_GE(lines.size(), 52u);
  EXPECT_EQ(lines.back(), std::string(kStamp) + "0");
  EXPECT_NE(lines[lines.size() - 2], std::string(kStamp) + "0");
  EXPECT_EQ(lines.size() - 1, Count());
}

// The runtime counts on the monotonic clock from the end of the warm-up: one
// millisecond short of it the run goes on; at it, TimeThread asks for the end and both
// threads finish on their own.
TEST_F(LoggerThreadsTest, RuntimeReachedEndsBothThreads) {
  instrument.SetPacing(SimPacing::kFreeRunning);
  OpenLog(0);
  dlg.runtimeSeconds = 3;
  StartThread_Data(&dlg);
  ASSERT_TRUE(WaitUntil([this] { return HasMarks(dlg.timeFlags, kRunning); }));
  test.manualClock.Advance(2999ms);
  const std::uint64_t before = Count();
  ASSERT_TRUE(WaitUntil([&] { return Count() >= before + 100; }));
  EXPECT_FALSE(HasMarks(dlg.dataFlags, kStopRequested));

  test.manualClock.Advance(1ms);
  ASSERT_TRUE(WaitUntil([this] { return HasMarks(dlg.dataFlags, kEnded); }));
  dlg.dataThread.join();
  EXPECT_TRUE(HasMarks(dlg.timeFlags, kEnded));
  EXPECT_FALSE(HasMarks(dlg.timeFlags, kRunning));
  EXPECT_EQ(dlg.dataFlags.load(), kStopRequested | kEnded);
  EXPECT_FALSE(dlg.timeThread.joinable());  // DataThread waited for it
  dlg.logFile.Close();
  EXPECT_EQ(LogLines(LogPath()).size(), Count() + 1);
  EXPECT_TRUE(test.debug.Contains("Success: Thread: 'StartThread_Data' gestartet\n"));
  EXPECT_TRUE(test.debug.Contains("Success: Thread: 'StartThread_Time' gestartet\n"));
  EXPECT_EQ(ThreadLines(test.debug),
            (std::vector<std::string>{
                "SUCCESS: DATA-Thread started!\n", "SUCCESS: TIME-Thread started!\n",
                "SUCCESS: TIME-Thread end!\n", "SUCCESS: DATA-Thread end!\n"}));
}

// TimeThread reads the runtime once, and leaves when its own stop mark is set although
// its runtime is far from over.
TEST_F(LoggerThreadsTest, TimeThreadKeepsItsRuntimeAndAnswersItsStopMark) {
  dlg.runtimeSeconds = 100;
  StartThread_Time(&dlg);
  ASSERT_TRUE(WaitUntil([this] { return HasMarks(dlg.timeFlags, kRunning); }));
  dlg.runtimeSeconds = 1;
  test.manualClock.Advance(2s);
  // Two more looks at the clock: the first saw the 2 s, and the thread went on after it.
  const std::uint64_t reads = test.manualClock.SteadyReads();
  EXPECT_TRUE(WaitUntil([&] {
    return test.manualClock.SteadyReads() >= reads + 2 || HasMarks(dlg.dataFlags, kStopRequested);
  }));
  EXPECT_FALSE(HasMarks(dlg.dataFlags, kStopRequested));

  SetMarks(dlg.timeFlags, kStopRequested);
  ASSERT_TRUE(WaitUntil([this] { return HasMarks(dlg.timeFlags, kEnded); }));
  dlg.timeThread.join();
  EXPECT_EQ(dlg.timeFlags.load(), kStopRequested | kEnded);
  EXPECT_EQ(dlg.dataFlags.load(), 0);
}

// The settling reads after the stage change end at a stop request, within the read in
// progress, although the instrument (found, but silent) would let each of the 200 reads
// wait its whole bound; an instrument that is gone ends them too. No line is written and
// TimeThread is not started.
TEST_F(LoggerThreadsTest, StopOrAGoneInstrumentEndsTheSettlingReads) {
  for (const bool unplug : {false, true}) {
    SCOPED_TRACE(unplug ? "unplugged" : "stopped");
    TempFolder runFolder;
    FakeDialog run{test.Context()};
    ASSERT_TRUE(PrepareLogFile(run.logFile, QPath(runFolder), QStringLiteral("log"), 0).ok);
    run.runtimeSeconds = 1;
    // Nothing is emitted: every read waits its whole bound for a report.
    StartThread_Data(&run);
    ASSERT_TRUE(WaitUntil([this] { return instrument.ReadsInFlight() > 0; }));
    const auto asked = std::chrono::steady_clock::now();
    if (unplug) {
      platform.Unplug(instrument);
    } else {
      SetMarks(run.dataFlags, kStopRequested);
      SetMarks(run.timeFlags, kStopRequested);
    }
    ASSERT_TRUE(WaitUntil([&] { return HasMarks(run.dataFlags, kEnded); }));
    const auto took = std::chrono::steady_clock::now() - asked;
    run.dataThread.join();
    run.logFile.Close();
    EXPECT_LT(took, 1500ms);
    EXPECT_EQ(run.dataEnd, unplug ? RunEnd::kGone : RunEnd::kStopped);
    EXPECT_EQ(run.readingCount.load(), 0u);
    EXPECT_EQ(ReadBytes(runFolder.File("log.csv")), Utf16Lines({"0"}));
    EXPECT_EQ(run.timeFlags.load() & (kRunning | kEnded), 0) << "TimeThread was started";
    EXPECT_EQ(instrument.Counters().delivered, 0u);
  }
}

// A sync to the medium that does not return while the test holds it: longer than any
// medium takes, and far longer than the 63 reports the instrument keeps last (8 ms at
// 8000 a second). The reading thread goes on meanwhile: batch after batch of reports, each
// sent once the last is taken, is read while the sync is held, not one report is
// dropped, and every one is a line.
TEST_F(LoggerThreadsTest, NoReadingLostWhileASyncToTheMediumIsHeld) {
  // Shared with the file's sync thread, which may outlive this body when a check fails;
  // the gate opens whatever happens, so that the file can close.
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool held = true;
    int syncs = 0;
    int Syncs() {
      const std::lock_guard lock(mutex);
      return syncs;
    }
    void Open() {
      {
        const std::lock_guard lock(mutex);
        held = false;
      }
      opened.notify_all();
    }
  };
  const auto gate = std::make_shared<Gate>();
  const std::unique_ptr<Gate, void (*)(Gate*)> openAtEnd(gate.get(), [](Gate* g) { g->Open(); });
  dlg.logFile.SetSync([gate](int fd, SyncKind kind) {
    std::unique_lock lock(gate->mutex);
    ++gate->syncs;
    gate->opened.wait(lock, [&] { return !gate->held; });
    return SystemSync(fd, kind);
  });
  OpenLog(0);
  // Line 1 makes the file's sync thread sync within a second: there it stays.
  ASSERT_TRUE(WaitUntil([&] { return gate->Syncs() == 1; })) << "no sync";

  StartThread_Data(&dlg);
  const auto waiting = [&](std::uint64_t delivered) {
    return instrument.Counters().delivered == delivered && instrument.ReadsInFlight() == 1;
  };
  constexpr std::uint64_t kReports = kWarmUpReports + 2000;
  for (std::uint64_t sent = 0; sent < kReports; sent += 50) {
    ASSERT_TRUE(WaitUntil([&] { return waiting(sent); }, 5s)) << sent << " sent";
    instrument.Emit(50);
  }
  ASSERT_TRUE(WaitUntil([&] { return Count() == kReports - kWarmUpReports; }, 5s)) << Count();
  EXPECT_EQ(gate->Syncs(), 1) << "the sync was left before the readings were in";
  gate->Open();
  StopAndJoin();
  EXPECT_TRUE(dlg.logFile.Close());
  EXPECT_EQ(instrument.Counters().dropped, 0u);
  EXPECT_EQ(LogLines(LogPath()).size(), kReports - kWarmUpReports + 2);  // and the one of Stop
}

// A medium that refuses every write: the run goes on to its normal end, nothing counts
// as written, and the file counts every refused line.
TEST_F(LoggerThreadsTest, FullMediumRefusesEveryLineAndTheRunGoesOn) {
  OpenLog(0);
  FileSizeLimit full(6);  // the medium is full after line 1
  ASSERT_TRUE(full.Ok());
  instrument.SetPacing(SimPacing::kFreeRunning);
  StartThread_Data(&dlg);
  ASSERT_TRUE(WaitUntil([this] { return dlg.logFile.FailedLines() >= 50; }));
  StopAndJoin();
  full.Lift();
  EXPECT_EQ(LogLines(LogPath()), (std::vector<std::string>{"0"})) << "only line 1 went in";
  EXPECT_EQ(dlg.dataEnd, RunEnd::kStopped);
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(dlg.logFile.FailedLines(), instrument.Counters().delivered - kWarmUpReports);
  EXPECT_TRUE(test.debug.Contains("SUCCESS: DATA-Thread end!\n"));
}

TEST_F(LoggerThreadsTest, OnlyTheFirstInstrumentIsSwitchedAndRead) {
  SimInstrument& second = platform.AddInstrument(u"0002C4D5");
  instrument.SetPacing(SimPacing::kFreeRunning);
  second.SetPacing(SimPacing::kFreeRunning);
  OpenLog(2);
  StartThread_Data(&dlg);
  ASSERT_TRUE(WaitUntil([this] { return Count() >= 10; }));
  StopAndJoin();
  EXPECT_EQ(instrument.WrittenTo(SimInterface::kMeasurement),
            (std::vector<std::vector<std::uint8_t>>{{0x00, 0x02}}));
  EXPECT_EQ(instrument.Counters().delivered, kWarmUpReports + Count());
  EXPECT_TRUE(second.Written().empty());
  EXPECT_EQ(second.Counters().delivered, 0u);
  EXPECT_EQ(second.OpenInterfaces(), 0);
}

// A second DataThread must never start beside a living one: the start is refused as a
// failed one, with its box, and the first run goes on undisturbed.
TEST_F(LoggerThreadsTest, SecondStartBesideALivingDataThreadIsRefused) {
  instrument.SetPacing(SimPacing::kFreeRunning);
  OpenLog(0);
  StartThread_Data(&dlg);
  ASSERT_TRUE(WaitUntil([this] { return Count() >= 5; }));
  StartThread_Data(&dlg);
  ASSERT_EQ(test.messages.Count(), 1u);
  const RecordedBox box = test.messages.Box(0);
  EXPECT_EQ(box.caption, QStringLiteral("Fehler"));
  EXPECT_EQ(box.text, QStringLiteral("Thread: 'StartThread_Data' konnte nicht gestartet werden"));
  EXPECT_EQ(box.icon, MessageIcon::kError);
  const std::uint64_t before = Count();
  ASSERT_TRUE(WaitUntil([&] { return Count() >= before + 5; }));
  StopAndJoin();
  EXPECT_EQ(dlg.dataEnd, RunEnd::kStopped);
}

// DataThread's exit code says how its run ended, as dataEnd does: each run here is over
// before its first line, on the test's own thread.
TEST_F(LoggerThreadsTest, ExitCodeOfEachEnd) {
  SimPlatform empty;
  TestContext emptyTest{empty, TestContext::ClockKind::kManual};
  struct Row {
    const char* name;
    ToolContext& context;
    bool stopFirst;
    bool unplugAtTheStageQuestion;
    RunEnd end;
    int exitCode;
  };
  const Row rows[] = {
      {"stopped", test.Context(), true, false, RunEnd::kStopped, kExitNormal},
      {"no instrument", emptyTest.Context(), false, false, RunEnd::kFailed, kExitNoInstrument},
      {"gone", test.Context(), false, true, RunEnd::kGone, kExitInstrumentGone},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeDialog run{row.context};
    if (row.stopFirst) SetMarks(run.dataFlags, kStopRequested);
    if (row.unplugAtTheStageQuestion) run.onStageQuestion = [this] { platform.Unplug(instrument); };
    EXPECT_EQ(DataThread(&run), row.exitCode);
    EXPECT_EQ(run.dataEnd, row.end);
    EXPECT_TRUE(HasMarks(run.dataFlags, kEnded));
  }
}

TEST(LoggerThreads, WithoutDialogTheThreadsDoNothing) {
  EXPECT_EQ(DataThread(nullptr), kExitNoDialog);
  EXPECT_EQ(TimeThread(nullptr), kExitNoDialog);
}

}  // namespace
}  // namespace lr51
