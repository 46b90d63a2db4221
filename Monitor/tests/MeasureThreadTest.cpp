// MeasureThread without a window: what it publishes, appends and marks, against the
// simulated instrument, which sends only what a test emits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>
#include <vector>

#include "Monitor/MeasureShared.h"
#include "sim/SimPlatform.h"

namespace lr51 {
namespace {

using namespace std::chrono_literals;
using Values = std::vector<std::uint16_t>;

bool PollUntil(const std::function<bool()>& condition) {
  for (int i = 0; i < 6000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return condition();
}

class MonitorMeasureThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(FindDevices(sim, table), 1); }
  void TearDown() override {
    if (worker.joinable()) {
      SetMarks(runFlags, kStopRequested);
      instrument.EmitValues(Values{0});
      worker.join();
    }
  }

  void Start() {
    worker = std::thread([this] { result = MeasureThread(&shared); });
  }
  // The worker has taken `readings` reports and waits in its next read.
  bool Took(std::uint64_t readings) {
    return PollUntil([&] {
      return instrument.Counters().delivered == readings && instrument.ReadsInFlight() == 1;
    });
  }
  // Stop asked for while the worker waits in a read; `last` ends that read.
  void StopWith(std::uint16_t last) {
    SetMarks(runFlags, kStopRequested);
    instrument.EmitValues(Values{last});
    worker.join();
  }
  std::vector<std::int32_t> Series() {
    const std::lock_guard lock(seriesMutex);
    return series;
  }

  SimPlatform sim;
  SimInstrument& instrument = sim.AddInstrument();
  DeviceTable table;
  std::mutex seriesMutex;
  std::vector<std::int32_t> series;
  MarkByte runFlags{0};
  std::atomic<bool> resetRequested{false};
  std::atomic<bool> instrumentGone{false};
  PublishedStatistics published;
  std::atomic<int> publications{0};
  std::atomic<int> goneReports{0};
  MeasureShared shared{
      .table = table,
      .appendPoint =
          [this](std::int32_t value) {
            const std::lock_guard lock(seriesMutex);
            series.push_back(value);
          },
      .runFlags = runFlags,
      .resetRequested = resetRequested,
      .instrumentGone = instrumentGone,
      .published = published,
      .showPublished = [this] { publications.fetch_add(1); },
      .reportInstrumentGone = [this] { goneReports.fetch_add(1); },
  };
  std::thread worker;
  int result = -1;
};

TEST_F(MonitorMeasureThreadTest, PublishesEvery21stReadingWithMinAndMaxSinceTheLastReset) {
  Values first(21);
  std::iota(first.begin(), first.end(), 1000);
  first[5] = 300;
  first[12] = 3000;
  instrument.EmitValues(Values(first.begin(), first.end() - 1));
  Start();
  ASSERT_TRUE(Took(20));
  EXPECT_TRUE(HasMarks(runFlags, kRunning));
  EXPECT_EQ(publications.load(), 0);  // 20 readings publish nothing
  EXPECT_EQ(Series().size(), 20u);

  instrument.EmitValues(Values{first.back()});
  ASSERT_TRUE(Took(21));
  EXPECT_EQ(publications.load(), 1);
  EXPECT_EQ(published.Take(), (Statistics{1020, 300, 3000}));

  // The Reset is taken up at the top of the next iteration: the read in progress began
  // before it, yet its reading is the first one after it.
  resetRequested.store(true);
  Values second(21, 1500);
  second[3] = 1400;
  second[9] = 1600;
  instrument.EmitValues(second);
  ASSERT_TRUE(Took(42));
  EXPECT_FALSE(resetRequested.load());
  EXPECT_EQ(publications.load(), 2);
  EXPECT_EQ(published.Take(), (Statistics{1500, 1400, 1600}));

  StopWith(7);
  EXPECT_EQ(result, 0);
  std::vector<std::int32_t> curve(first.begin(), first.end());
  curve.insert(curve.end(), second.begin(), second.end());
  curve.push_back(7);  // the read in progress at the stop is still appended
  EXPECT_EQ(Series(), curve);
  EXPECT_EQ(table.lastValue, 7);
  // Running off and ended on, the stop bit kept.
  EXPECT_EQ(runFlags.load(), kStopRequested | kEnded);
  EXPECT_EQ(goneReports.load(), 0);
}

// The ends of the range are readings like any other: a saturated instrument (65535 all
// along) shows 65535 as minimum and maximum, a dark one 0, from the first publication on.
// (Unseen before: a start value of the minimum below 65535 was shown as the minimum of a
// saturated run.)
TEST_F(MonitorMeasureThreadTest, MinimumAndMaximumOfReadingsAtTheEndsOfTheRange) {
  Start();
  std::uint64_t taken = 0;
  for (const std::uint16_t reading : {std::uint16_t{65535}, std::uint16_t{0}}) {
    SCOPED_TRACE(reading);
    resetRequested.store(true);
    instrument.EmitValues(Values(21, reading));
    taken += 21;
    ASSERT_TRUE(Took(taken));
    EXPECT_EQ(published.Take(), (Statistics{reading, reading, reading}));
  }
  StopWith(0);
}

TEST_F(MonitorMeasureThreadTest, FailedReadIsAZeroAndTheRunGoesOn) {
  instrument.EmitValues(Values(10, 700));
  const std::uint8_t shortReport[] = {0x00, 0x10, 0x02, 0x00, 0x00};  // 5 of 7 bytes
  instrument.EmitRaw(shortReport);
  instrument.EmitValues(Values(10, 800));
  Start();
  ASSERT_TRUE(Took(21));
  EXPECT_EQ(published.Take(), (Statistics{800, 0, 800}));
  EXPECT_EQ(Series().at(10), 0);
  EXPECT_EQ(table.lastAmplification, 0x04);
  EXPECT_FALSE(HasMarks(runFlags, kEnded));
  StopWith(1);
}

// An unplugged instrument answers every read at once with end of file: its first 0 is
// published at once and the worker ends by itself, the window told why.
TEST_F(MonitorMeasureThreadTest, UnpluggedInstrumentEndsTheRunAfterOneZeroAndSaysSo) {
  instrument.EmitValues(Values{5, 6});
  Start();
  ASSERT_TRUE(Took(2));
  sim.Unplug(instrument);
  ASSERT_TRUE(PollUntil([this] { return HasMarks(runFlags, kEnded); }));
  worker.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Series(), (std::vector<std::int32_t>{5, 6, 0}));
  EXPECT_EQ(published.Take(), (Statistics{0, 0, 6}));
  EXPECT_TRUE(instrumentGone.load());
  EXPECT_EQ(goneReports.load(), 1);
  EXPECT_EQ(runFlags.load(), kEnded);  // no stop was asked for
}

TEST_F(MonitorMeasureThreadTest, StopSeenBeforeTheFirstReadTakesNothing) {
  SetMarks(runFlags, kStopRequested);
  EXPECT_EQ(MeasureThread(&shared), 0);
  EXPECT_EQ(runFlags.load(), kStopRequested | kEnded);
  EXPECT_TRUE(Series().empty());
  EXPECT_EQ(instrument.Counters().delivered, 0u);
}

TEST(MonitorMeasureThreadHandedNothing, EndsAtOnce) { EXPECT_EQ(MeasureThread(nullptr), 1); }

}  // namespace
}  // namespace lr51
