// HistogramThread's loop against the simulated instrument: what every iteration bins and
// counts, across runs with and without emptying, failed reads, the unplug and the stop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Derezarori/HistogramLoop.h"
#include "Derezarori/HistogramText.h"
#include "shell/testing/ManualClock.h"
#include "sim/SimPlatform.h"

namespace lr51 {
namespace {

using namespace std::chrono_literals;
using Values = std::vector<std::uint16_t>;

class LoopTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(FindDevices(sim, table), 1); }

  // One run that takes exactly `queued` reports already waiting and `values`: all but the
  // last value are taken, then the stop is asked for while the loop waits in its next
  // read, and the last value ends that read.
  void RunWith(const Values& values, std::uint64_t queued = 0) {
    ASSERT_FALSE(values.empty());
    stopRequested = false;
    threadFinished = false;
    instrument.EmitValues(std::vector<std::uint16_t>(values.begin(), values.end() - 1));
    std::thread worker([this] {
      result = HistogramLoop(table, histogram, runCount, stopRequested, threadFinished);
    });
    const std::uint64_t before = queued + values.size() - 1;
    for (int i = 0; i < 1000 && !(runCount == before && instrument.ReadsInFlight() == 1); ++i) {
      std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(runCount.load(), before);  // the thread is stopped and joined either way
    EXPECT_FALSE(threadFinished.load());
    stopRequested = true;
    instrument.EmitValues(std::vector<std::uint16_t>{values.back()});
    worker.join();
    EXPECT_TRUE(threadFinished.load());
    EXPECT_EQ(result, RunEnd::kStopped);
  }

  std::vector<std::string> Percentages() const {
    std::vector<HistogramRow> rows;
    histogram.Snapshot(rows);
    std::vector<std::string> out;
    for (const HistogramRow& r : rows) {
      out.push_back(UnsignedText(r.value) + ":" + UnsignedText(r.bin.hitCount) + ":" +
                    PercentText(r.bin.hitCount, runCount));
    }
    return out;
  }

  SimPlatform sim;
  SimInstrument& instrument = sim.AddInstrument();
  ManualClock clock;
  DeviceTable table;
  Histogram histogram{clock};
  std::atomic<std::uint64_t> runCount{77};
  std::atomic<bool> stopRequested{false};
  std::atomic<bool> threadFinished{false};
  RunEnd result = RunEnd::kFailed;  // which this loop never returns
};

TEST_F(LoopTest, PercentagesAcrossRunsWithAndWithoutNew) {
  RunWith({5, 5, 6, 5});
  EXPECT_EQ(runCount.load(), 4u);
  EXPECT_EQ(Percentages(), (std::vector<std::string>{"5:3:75.000", "6:1:25.000"}));

  // Run again without emptying: the counts carry over, the run counts from 0 again.
  RunWith({6, 6});
  EXPECT_EQ(runCount.load(), 2u);
  EXPECT_EQ(Percentages(), (std::vector<std::string>{"5:3:150.000", "6:3:150.000"}));

  histogram.Clear();
  RunWith({9});
  EXPECT_EQ(Percentages(), (std::vector<std::string>{"9:1:100.000"}));
  EXPECT_EQ(instrument.Counters().delivered, 7u);
}

TEST_F(LoopTest, ShortReportIsAReadingOfZero) {
  const std::uint8_t shortReport[] = {0x00, 0x34, 0x12};
  instrument.EmitRaw(shortReport);
  RunWith({300, 0x1234}, 1);
  EXPECT_EQ(Percentages(),
            (std::vector<std::string>{"0:1:33.333", "300:1:33.333", "4660:1:33.333"}));
}

// Reads that time out are readings of 0 and the loop goes on: it ends only on Stop.
TEST_F(LoopTest, ReadsThatTimeOutAddZerosUntilStopped) {
  instrument.SetNoAnswer(true);
  std::thread worker([this] {
    result = HistogramLoop(table, histogram, runCount, stopRequested, threadFinished);
  });
  for (int i = 0; i < 1000 && runCount < 1000; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_FALSE(threadFinished.load());
  stopRequested = true;
  worker.join();
  EXPECT_TRUE(threadFinished.load());
  EXPECT_EQ(result, RunEnd::kStopped);  // a silent instrument is not gone
  EXPECT_GE(runCount.load(), 1000u);
  ASSERT_EQ(histogram.BinCount(), 1u);
  EXPECT_EQ(histogram.Bin(0)->hitCount, runCount.load());
}

// Regression: an unplugged instrument answers every read at once with end of file, and
// the loop binned zeros as fast as the processor allowed until Stop. Now the read that
// finds it gone (here one that was waiting at the unplug) is counted as one 0, and the
// loop ends without a stop request.
TEST_F(LoopTest, UnpluggedInstrumentEndsTheLoopAfterOneZero) {
  instrument.EmitValues(Values{5, 6});
  std::thread worker([this] {
    result = HistogramLoop(table, histogram, runCount, stopRequested, threadFinished);
  });
  for (int i = 0; i < 1000 && !(runCount == 2 && instrument.ReadsInFlight() == 1); ++i) {
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(runCount.load(), 2u);  // the thread is ended and joined either way
  sim.Unplug(instrument);
  for (int i = 0; i < 1000 && !threadFinished; ++i) std::this_thread::sleep_for(5ms);
  const bool endedByItself = threadFinished.load();
  stopRequested = true;  // so that a loop that goes on is still joined
  worker.join();
  EXPECT_TRUE(endedByItself);
  EXPECT_EQ(result, RunEnd::kGone);
  EXPECT_EQ(runCount.load(), 3u);
  EXPECT_EQ(Percentages(), (std::vector<std::string>{"0:1:33.333", "5:1:33.333", "6:1:33.333"}));
}

TEST_F(LoopTest, StopSeenBeforeTheFirstReadTakesNothing) {
  stopRequested = true;
  EXPECT_EQ(HistogramLoop(table, histogram, runCount, stopRequested, threadFinished),
            RunEnd::kStopped);
  EXPECT_EQ(runCount.load(), 0u);  // set to 0 at the start, whatever it held
  EXPECT_TRUE(threadFinished.load());
  EXPECT_EQ(histogram.BinCount(), 0u);
}

}  // namespace
}  // namespace lr51
