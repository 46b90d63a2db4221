// Monitor during a measurement: the worker's publication, Reset, failed reads, Start and
// Stop, the stage change, Connect and the close while it runs. The instrument sends only
// what a test emits, so every reading is known.
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <numeric>
#include <thread>

#include "Monitor/tests/MonitorFixture.h"

namespace lr51::monitor {
namespace {

using RunTest = MonitorFixture;

// 21 readings whose extremes are not the last one: 1000 + i, with 300 at 5 and 3000 at 12.
std::vector<std::uint16_t> Block(std::uint16_t base = 1000) {
  std::vector<std::uint16_t> v(21);
  std::iota(v.begin(), v.end(), base);
  v[5] = static_cast<std::uint16_t>(base - 700);
  v[12] = static_cast<std::uint16_t>(base + 2000);
  return v;
}

std::vector<QString> Shown(int actual, int min, int max) {
  return {QString::number(actual), QString::number(min), QString::number(max)};
}

class RunningTest : public MonitorFixture {
 protected:
  void SetUp() override {
    OpenWindow();
    ConnectOnDemand();
    Trigger(kStartCommand);
    ASSERT_TRUE(WaitForTake(0));  // the worker waits in its first read
  }
  void TearDown() override {
    if (frame && Enabled(kStopCommand)) StopNow();
  }
  // Stop while the worker waits for a report: the report it waits for is sent while the
  // window waits, so Stop need not sit out the read's 1000 ms bound.
  void StopNow() {
    QTimer::singleShot(20, [this] { Emit({1}); });
    Trigger(kStopCommand);
  }
};

TEST_F(RunningTest, FirstTwentyReadingsChangeNothingAndThe21stPublishesAllThree) {
  const std::vector<std::uint16_t> block = Block();
  const int paintsBefore = paints.paints;
  Emit({block.begin(), block.end() - 1});
  ASSERT_TRUE(WaitForTake(20));
  // The worker waits in its 21st read: a publication of the 20 would be queued by now.
  ASSERT_TRUE(DispatchPosted());
  EXPECT_EQ(Statistics(), Shown(0, 0, 0));
  EXPECT_EQ(paints.paints, paintsBefore);
  EXPECT_EQ(Chart()->Points().size(), 20u);  // the series grows without a redraw

  Emit({block.back()});
  ASSERT_TRUE(StatisticsBecome(Shown(1020, 300, 3000)));
  EXPECT_TRUE(WaitUntil([&] { return paints.paints > paintsBefore; })) << "no repaint";
  EXPECT_EQ(Chart()->Points(), std::vector<std::int32_t>(block.begin(), block.end()));

  // And so again after the 42nd: Min and Max cover both blocks.
  const std::vector<std::uint16_t> second = Block(2000);
  Emit({second.begin(), second.end() - 1});
  ASSERT_TRUE(WaitForTake(41));
  EXPECT_EQ(Statistics(), Shown(1020, 300, 3000));
  Emit({second.back()});
  ASSERT_TRUE(StatisticsBecome(Shown(2020, 300, 4000)));
}

TEST_F(RunningTest, ResetMidRunLimitsMinAndMaxToTheReadingsAfterIt) {
  Emit(Block());
  ASSERT_TRUE(StatisticsBecome(Shown(1020, 300, 3000)));
  ASSERT_TRUE(WaitForTake(21));

  QTest::mouseClick(Control<QPushButton>(kResetButton), Qt::LeftButton);
  // The read in progress began before the Reset; the next iteration takes it up.
  std::vector<std::uint16_t> after(21, 1500);
  after[3] = 1400;
  after[9] = 1600;
  Emit(after);
  ASSERT_TRUE(StatisticsBecome(Shown(1500, 1400, 1600)));
  EXPECT_EQ(Chart()->Points().size(), 42u);  // the curve is not cleared
}

TEST_F(RunningTest, OneFailedReadShowsMinZeroAndPutsZeroInTheCurve) {
  std::vector<std::uint16_t> values(10, 700);
  Emit(values);
  const std::uint8_t shortReport[] = {0x00, 0x10, 0x02, 0x00, 0x00};  // 5 of 7 bytes
  instrument.EmitRaw(shortReport);
  values.assign(10, 800);
  Emit(values);
  ASSERT_TRUE(StatisticsBecome(Shown(800, 0, 800)));
  EXPECT_EQ(Chart()->Points().at(10), 0);
  EXPECT_EQ(context.messages.Count(), 0u);
}

TEST_F(RunningTest, StopWhileTheWorkerWaitsInAReadFinishesThatIteration) {
  const std::vector<std::uint16_t> block = Block();
  Emit({block.begin(), block.end() - 1});
  ASSERT_TRUE(WaitForTake(20));
  // The 21st reading arrives while Stop waits: its publication is due and must get
  // through, although the window thread is inside Stop.
  QTimer::singleShot(30, [&] { Emit({block.back()}); });
  Trigger(kStopCommand);

  EXPECT_EQ(instrument.ReadsInFlight(), 0);
  EXPECT_EQ(View()->RunFlags(), 0);
  EXPECT_EQ(Statistics(), Shown(1020, 300, 3000));
  EXPECT_EQ(Chart()->Points().back(), 1020);
  EXPECT_TRUE(Enabled(kStartCommand));
  EXPECT_FALSE(Enabled(kStopCommand));
}

TEST_F(RunningTest, ANewRunStartsMinAndMaxAfreshAndContinuesTheCurve) {
  Emit(Block());
  ASSERT_TRUE(StatisticsBecome(Shown(1020, 300, 3000)));
  StopNow();
  const std::size_t held = Chart()->Points().size();

  Trigger(kStartCommand);
  ASSERT_TRUE(WaitForTake(22));
  Emit(std::vector<std::uint16_t>(21, 2222));
  ASSERT_TRUE(StatisticsBecome(Shown(2222, 2222, 2222)));
  EXPECT_EQ(Chart()->Points().size(), held + 21);
}

// Regression: a worker that waited for the window thread at every publication stopped
// reading whenever the window was busy (painting), and the instrument's 63-report queue
// overflowed: at 8000 reports a second a third of the readings were lost.
TEST_F(RunningTest, WorkerKeepsReadingWhileTheWindowThreadIsBusy) {
  std::vector<std::uint16_t> values(500);
  std::iota(values.begin(), values.end(), 1000);
  // The window thread dispatches nothing while the readings come, in batches that fit
  // the queue, so each batch is taken only if the worker never waits for the window.
  for (std::size_t from = 0; from < values.size(); from += 50) {
    Emit({values.begin() + static_cast<std::ptrdiff_t>(from),
          values.begin() + static_cast<std::ptrdiff_t>(from + 50)});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (instrument.Counters().delivered < from + 50 &&
           std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(instrument.Counters().delivered, from + 50);
  }
  EXPECT_EQ(instrument.Counters().dropped, 0u);
  // The window shows the latest publication, that of reading 483 (23 x 21).
  ASSERT_TRUE(StatisticsBecome(Shown(1482, 1000, 1482)));
}

TEST_F(RunningTest, ResizeDuringTheRunMovesTheSeriesLimitAndTheScaleAtOnce) {
  std::size_t fed = 0;
  const auto feedBeyond = [&](std::size_t count) {  // in batches that fit the queue
    while (fed < count) {
      Emit(std::vector<std::uint16_t>(50, 2000));
      fed += 50;
      ASSERT_TRUE(WaitForTake(fed));
    }
  };
  const int narrow = Chart()->width();
  frame->resize(frame->width() + 300, frame->height() + 100);
  ASSERT_TRUE(Becomes([this] { return Chart()->width(); }, narrow + 300));
  EXPECT_DOUBLE_EQ(Chart()->scale, (Chart()->height() - 15) / 4095.0);

  const std::size_t narrowLimit = static_cast<std::size_t>(narrow - 15);
  const std::size_t wideLimit = narrowLimit + 300;
  feedBeyond(narrowLimit + 100);  // more than the narrow chart holds
  EXPECT_EQ(Chart()->Points().size(), fed);
  feedBeyond(wideLimit + 100);  // now beyond the wide chart's limit too
  EXPECT_EQ(Chart()->Points().size(), wideLimit);

  frame->resize(frame->width() - 300, frame->height() - 100);
  ASSERT_TRUE(Becomes([this] { return Chart()->width(); }, narrow));
  EXPECT_DOUBLE_EQ(Chart()->scale, (Chart()->height() - 15) / 4095.0);
  feedBeyond(fed + 100);
  EXPECT_EQ(Chart()->Points().size(), wideLimit);  // narrower: the series keeps its length
}

TEST_F(RunningTest, StartWhileRunningStartsNoSecondWorker) {
  EXPECT_FALSE(Enabled(kStartCommand));
  Trigger(kStartCommand);  // disabled: nothing happens
  View()->OnStart();       // the handler itself, reached again: still one worker
  EXPECT_EQ(context.messages.Count(), 0u);
  int started = 0;
  for (const std::string& line : context.debug.Lines())
    started += line == "Success: Thread started\n";
  EXPECT_EQ(started, 1);
  EXPECT_EQ(instrument.ReadsInFlight(), 1);
  Emit(Block());
  ASSERT_TRUE(StatisticsBecome(Shown(1020, 300, 3000)));  // one worker took all 21
}

TEST_F(RunningTest, PickingTheFourthItemDuringTheRunSendsStage3) {
  Amplification()->setFocus();
  for (int i = 0; i < 3; ++i) QTest::keyClick(Amplification(), Qt::Key_Down);
  ASSERT_EQ(Amplification()->currentIndex(), 3);
  const auto written = instrument.WrittenTo(SimInterface::kMeasurement);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.back(), (std::vector<std::uint8_t>{0x00, 0x03}));
  EXPECT_EQ(instrument.ActiveStage(), 3);
  EXPECT_EQ(instrument.ReadsInFlight(), 1);  // the read in progress goes on
  Emit(Block());
  ASSERT_TRUE(StatisticsBecome(Shown(1020, 300, 3000)));
}

// Regression: an unplugged instrument answers every read at once with end of file, and
// the worker took each as a 0 as fast as it could loop, publishing tens of thousands of
// times a second, until Stop. Now its first 0 is shown and the run ends by itself, as
// Stop ends it, before the user is told.
TEST_F(RunningTest, UnpluggedInstrumentEndsTheRunByItselfAndSaysSo) {
  Emit(Block());
  ASSERT_TRUE(StatisticsBecome(Shown(1020, 300, 3000)));
  ASSERT_TRUE(WaitForTake(21));
  sim.Unplug(instrument);

  ASSERT_TRUE(context.messages.WaitForBoxes(1));
  const RecordedBox box = context.messages.Box(0);
  EXPECT_EQ(box.caption, QStringLiteral("No device"));
  EXPECT_EQ(box.text, QStringLiteral("The Lumenrider51-K7 was disconnected."));
  EXPECT_EQ(box.icon, MessageIcon::kError);
  EXPECT_EQ(box.owner, View());
  EXPECT_EQ(box.thread, std::this_thread::get_id());
  EXPECT_TRUE(context.debug.Contains("No device: The Lumenrider51-K7 was disconnected.\n"));
  // By the time of the box the run is over as after Stop.
  EXPECT_EQ(View()->RunFlags(), 0);
  EXPECT_EQ(instrument.ReadsInFlight(), 0);
  EXPECT_TRUE(Enabled(kStartCommand));
  EXPECT_FALSE(Enabled(kStopCommand));
  EXPECT_TRUE(Enabled(kConnectCommand));
  EXPECT_EQ(Statistics(), Shown(0, 0, 3000));
  const std::vector<std::uint16_t> block = Block();
  std::vector<std::int32_t> curve(block.begin(), block.end());
  curve.push_back(0);  // one 0, not a flat line of them
  EXPECT_EQ(Chart()->Points(), curve);
  // The worker has ended: a second word of the unplug could only wait in the queue.
  ASSERT_TRUE(DispatchPosted());
  EXPECT_EQ(context.messages.Count(), 1u);

  // Connect answers as without an instrument; once it is back, a new run measures.
  Trigger(kConnectCommand);
  ASSERT_EQ(context.messages.Count(), 2u);
  EXPECT_EQ(context.messages.Box(1).text,
            QStringLiteral("No Lumenrider51-K7 found on USB. Please check the USB connection."));
  sim.Plug(instrument);
  ConnectOnDemand();
  Trigger(kStartCommand);
  ASSERT_TRUE(WaitForTake(0));
  Emit(std::vector<std::uint16_t>(21, 2222));
  ASSERT_TRUE(StatisticsBecome(Shown(2222, 2222, 2222)));
}

// The worker's word that the instrument is gone may still wait in the queue when Stop has
// already ended that run; it must not end the next one, nor tell of an unplug again.
TEST_F(RunningTest, AnUnplugThatStopEndedFirstLeavesTheNextRunAlone) {
  sim.Unplug(instrument);
  // The worker has ended, and no event has been dispatched since.
  for (int i = 0; i < 1000 && (View()->RunFlags() & kEnded) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_NE(View()->RunFlags() & kEnded, 0);
  Trigger(kStopCommand);
  sim.Plug(instrument);
  ConnectOnDemand();
  Trigger(kStartCommand);
  ASSERT_TRUE(WaitForTake(0));

  ASSERT_TRUE(DispatchPosted());  // the word is dispatched now
  EXPECT_EQ(context.messages.Count(), 0u);
  EXPECT_TRUE(Enabled(kStopCommand));
  EXPECT_EQ(instrument.ReadsInFlight(), 1);
  Emit(std::vector<std::uint16_t>(21, 2222));
  ASSERT_TRUE(StatisticsBecome(Shown(2222, 2222, 2222)));
}

// Every wait dispatches the window's events, so Stop, Connect, Start and close can all be
// pressed inside the wait of a Stop, or of a Connect that ends the run before it rewrites
// the table. Regression: a close inside the wait let the instrument go, and a Connect
// after it inside the same wait opened it again behind the closing window.
struct InsideCase {
  const char* name;
  int waiting;  // the command whose wait the others come into
};

void PrintTo(const InsideCase& c, std::ostream* os) { *os << c.name; }

class InsideTheWaitTest : public RunningTest, public ::testing::WithParamInterface<InsideCase> {
 protected:
  int DebugLines(const std::string& line) const {
    int n = 0;
    for (const std::string& l : context.debug.Lines()) n += l == line;
    return n;
  }
};

TEST_P(InsideTheWaitTest, OnlyTheWaitingCommandActsAndTheCloseComesOnceAfterIt) {
  context.debug.Clear();
  bool pressed = false;
  bool visibleAfterClose = false;
  bool stopOnInside = false;
  int readsInside = -1;
  QTimer::singleShot(50, frame.get(), [&] {
    readsInside = instrument.ReadsInFlight();
    stopOnInside = Enabled(kStopCommand);
    frame->close();
    visibleAfterClose = frame->isVisible();
    Trigger(kConnectCommand);
    Trigger(kStopCommand);
    View()->OnStart();
    View()->OnStop();
    pressed = true;
  });
  Trigger(GetParam().waiting);  // the instrument sends nothing: the read lasts its bound
  EXPECT_TRUE(pressed);
  EXPECT_EQ(readsInside, 1) << "not inside the wait";
  const bool connect = GetParam().waiting == kConnectCommand;
  // Stop stays on while a Stop ends the run; a Connect that ends it to begin it again
  // offers no Stop that it would have to drop.
  EXPECT_EQ(stopOnInside, !connect);
  EXPECT_TRUE(visibleAfterClose) << "closed inside the wait";
  EXPECT_EQ(DebugLines("Close All\n"), 0);

  // The close follows once the run has ended: a Connect leaves the rest, since the
  // window is going (it would read the instrument again and begin a run to be ended).
  ASSERT_TRUE(WaitUntil([this] { return !frame->isVisible(); })) << "the close was lost";
  EXPECT_EQ(DebugLines("Close All\n"), 1);
  EXPECT_EQ(DebugLines("Devicenumber: 1\n"), 0);
  EXPECT_EQ(DebugLines("Success: Thread started\n"), 0);
  EXPECT_EQ(instrument.ReadsInFlight(), 0);
  EXPECT_EQ(View()->RunFlags(), 0);
  EXPECT_EQ(instrument.OpenInterfaces(), 0);
  EXPECT_EQ(context.messages.Count(), 0u);
  frame.reset();
  EXPECT_EQ(instrument.OpenInterfaces(), 0);
}

INSTANTIATE_TEST_SUITE_P(Monitor, InsideTheWaitTest,
                         ::testing::Values(InsideCase{"Stop", kStopCommand},
                                           InsideCase{"Connect", kConnectCommand}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs at a steady pace: the worker is always close to a report.
class PacedRunTest : public MonitorFixture {
 protected:
  void SetUp() override {
    OpenWindow();
    instrument.SetPacing(SimPacing::kPaced, 4000);
    Trigger(kConnectCommand);
    Trigger(kStartCommand);
    ASSERT_TRUE(WaitUntil([this] { return Text(kActualText) != "0"; })) << "nothing published";
  }
};

TEST_F(PacedRunTest, ConnectDuringTheRunEndsTheWorkerBeforeTheTableChangesAndGoesOn) {
  context.debug.Clear();
  Trigger(kConnectCommand);
  EXPECT_TRUE(context.debug.Contains("Devicenumber: 1\n"));
  EXPECT_TRUE(context.debug.Contains("Success: Thread started\n"));
  EXPECT_FALSE(Enabled(kStartCommand));
  EXPECT_TRUE(Enabled(kStopCommand));
  // The old handles went with the old worker: one reader and one parameter handle remain.
  EXPECT_EQ(instrument.OpenInterfaces(SimInterface::kMeasurement), 1);
  EXPECT_EQ(instrument.OpenInterfaces(SimInterface::kParameter), 1);

  const std::uint64_t delivered = instrument.Counters().delivered;
  EXPECT_TRUE(WaitUntil([&] { return instrument.Counters().delivered > delivered + 100; }))
      << "the run did not go on: " << instrument.Counters().delivered - delivered << " read";
  Trigger(kStopCommand);
  EXPECT_EQ(View()->RunFlags(), 0);
}

// Regression: a Connect during the run that found two instruments began the run again
// on a table it refuses to use, and the worker counted failed reads as zeros at full speed.
TEST_F(PacedRunTest, ConnectDuringTheRunThatFindsTwoInstrumentsDoesNotGoOn) {
  sim.AddInstrument(u"0001A2B4");
  Trigger(kConnectCommand);
  ASSERT_EQ(context.messages.Count(), 1u);
  EXPECT_EQ(context.messages.Box(0).caption, QStringLiteral("Too many devices"));
  EXPECT_FALSE(Enabled(kStopCommand));
  EXPECT_EQ(View()->RunFlags(), 0);
  EXPECT_EQ(instrument.ReadsInFlight(), 0);
}

TEST_F(PacedRunTest, CloseDuringTheRunEndsTheWorkerBeforeTheHandlesClose) {
  frame->close();
  EXPECT_TRUE(context.debug.Contains("Close All\n"));
  EXPECT_EQ(instrument.ReadsInFlight(), 0);
  EXPECT_EQ(View()->RunFlags(), 0);
  EXPECT_EQ(instrument.OpenInterfaces(), 0);
  frame.reset();  // the view and the chart go; no worker is left to use them
  EXPECT_EQ(instrument.ReadsInFlight(), 0);
  EXPECT_EQ(context.messages.Count(), 0u);
}

TEST_F(PacedRunTest, DestroyingTheWindowDuringTheRunEndsTheWorkerFirst) {
  frame.reset();  // without a close: the view still must not leave a worker behind
  EXPECT_EQ(instrument.ReadsInFlight(), 0);
}

// An instrument that is found but sends nothing: every read lasts its whole bound of
// 1000 ms. Stop and close must still answer within about that one bound, at whatever
// moment of the run they come.
struct SilentCase {
  const char* name;
  bool close;   // close the window instead of pressing Stop
  bool inRead;  // once the worker waits in a read, rather than right after Start
};

void PrintTo(const SilentCase& c, std::ostream* os) { *os << c.name; }

class SilentRunTest : public MonitorFixture, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentRunTest, StopAndCloseAnswerWithinOneReadBound) {
  OpenWindow();
  ConnectOnDemand();  // from here on the instrument sends nothing
  Trigger(kStartCommand);
  if (GetParam().inRead) {
    ASSERT_TRUE(WaitForTake(0));
  }

  const auto begin = std::chrono::steady_clock::now();
  if (GetParam().close) {
    EXPECT_TRUE(frame->close());
  } else {
    Trigger(kStopCommand);
  }
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - begin);
  RecordProperty("answeredMs", static_cast<int>(took.count()));
  EXPECT_LT(took, std::chrono::milliseconds(1500));
  EXPECT_EQ(instrument.ReadsInFlight(), 0);
  EXPECT_EQ(View()->RunFlags(), 0);
  EXPECT_EQ(instrument.OpenInterfaces(), GetParam().close ? 0 : 2);
  EXPECT_EQ(context.messages.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Monitor, SilentRunTest,
                         ::testing::Values(SilentCase{"StopAtStart", false, false},
                                           SilentCase{"StopInARead", false, true},
                                           SilentCase{"CloseAtStart", true, false},
                                           SilentCase{"CloseInARead", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lr51::monitor
