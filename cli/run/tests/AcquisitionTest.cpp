// The reading loop of log and stats: where a run begins, what a time limit holds, and
// that Ctrl-C is answered while the loop waits for a silent instrument.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "cli/run/Acquisition.h"
#include "cli/testing/CliHarness.h"
#include "devicelib/DeviceTable.h"

namespace lr51::cli {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;
using std::chrono::steady_clock;

// A run of `samples` readings of entry 0 of `table`, each handed to `consume`.
RunOutcome AcquireSamples(SimPlatform& platform, DeviceTable& table, std::uint64_t samples,
                          const ReadingConsumer& consume) {
  RunSettings settings;
  settings.limit.kind = LimitKind::kSamples;
  settings.limit.samples = samples;
  const std::atomic<bool> stop{false};
  RunInstrument run(platform, table);
  return Acquire(run, settings, stop, consume);
}

// The reading due at the very end of the run, at a report every millisecond, arrives a
// little early or late; either way it is not the run's, and the one before it is.
TEST(AcquisitionTest, ATimeLimitHoldsTimeTimesRateReadingsWhateverTheJitter) {
  const struct {
    microseconds elapsed;
    std::uint64_t index;
    microseconds limit;
    bool within;
  } rows[] = {
      {0us, 0, 200ms, true},           // the first reading starts the run
      {0us, 0, 0us, false},            // a limit of nothing holds nothing
      {199'000us, 199, 200ms, true},   // the last reading of 200, on time
      {199'400us, 199, 200ms, true},   // ... and late
      {198'600us, 199, 200ms, true},   // ... and early
      {200'000us, 200, 200ms, false},  // the 201st, on time
      {199'600us, 200, 200ms, false},  // ... and early
      {999'000us, 999, 1s, true},      // the 1000th of a second
      {1'000'000us, 1000, 1s, false},  // the 1001st
      {1'000us, 1, 1500us, false},     // half a period after the start of the second: out
      {1'000us, 1, 1501us, true},      // a little later: in
      {300ms, 1, 1s, true},            // slow reports: 3 a second ...
      {600ms, 2, 1s, true},            //
      {900ms, 3, 1s, false},           // ... the fourth would be due at 0.9 s + half a period
  };
  for (const auto& row : rows) {
    EXPECT_EQ(WithinTime(row.elapsed, row.index, row.limit), row.within)
        << "reading " << row.index << " at " << row.elapsed.count() << " us of "
        << row.limit.count() << " us";
  }
}

// A run begins when it begins: the reports that waited in the queue since the
// interface was opened are not its readings.
TEST(AcquisitionTest, ReportsQueuedBeforeTheRunAreNotPartOfIt) {
  SimPlatform platform;
  SimInstrument& instrument = platform.AddInstrument();
  DeviceTable table;
  ASSERT_EQ(FindDevices(platform, table), 1);
  const std::uint16_t stale[] = {7, 7, 7};
  instrument.EmitValues(stale);
  // Once the run waits for its first report, the instrument sends the run's.
  std::thread fresh([&] {
    while (instrument.ReadsInFlight() == 0 || instrument.Queued(SimInterface::kMeasurement) > 0)
      std::this_thread::yield();
    const std::uint16_t values[] = {20, 21, 22, 23, 24};
    instrument.EmitValues(values);
  });
  std::vector<std::uint16_t> values;
  const RunOutcome outcome = AcquireSamples(platform, table, 5, [&values](const Reading& r) {
    values.push_back(r.value);
    return true;
  });
  fresh.join();
  EXPECT_EQ(outcome.reason, EndReason::kLimit);
  EXPECT_EQ(values, (std::vector<std::uint16_t>{20, 21, 22, 23, 24}));
  EXPECT_EQ(instrument.Counters().delivered, 8u);
}

// What was lost while nobody read (the queue full before the run) is no loss of the
// run's; what is lost while it reads is counted, as the platform knows it.
TEST(AcquisitionTest, ReportsLostDuringTheRunAreCountedThoseBeforeItAreNot) {
  SimPlatform platform;
  SimInstrument& instrument = platform.AddInstrument();
  DeviceTable table;
  ASSERT_EQ(FindDevices(platform, table), 1);
  instrument.EmitValues(std::vector<std::uint16_t>(200, 7));  // 137 lost before the run
  std::thread during = LoseReportsWhenTheRunWaits(instrument, 100, 30);
  std::optional<std::uint64_t> lastSeen;
  const RunOutcome outcome = AcquireSamples(platform, table, 90, [&](const Reading& r) {
    lastSeen = r.dropped;
    return r.value == 20;
  });
  during.join();
  EXPECT_EQ(outcome.reason, EndReason::kLimit);
  EXPECT_EQ(outcome.readings, 90u);
  EXPECT_EQ(outcome.dropped, 37u);
  EXPECT_EQ(lastSeen, 37u);
}

// The report due at the end of the run comes at the very moment the run ends: it is not
// the run's (at 50 a second, where half a period is far beyond what a loaded machine
// delays a report by). Regression: the place of a reading in the run was when it arrived,
// against the mean interval so far, so the lateness of the first or the last reading
// moved the end: the in-process instrument sends its reports a millisecond's worth at once
// (4 at 4000/s), and on a loaded machine a run of 1 s held 4000 to 4003 of them (9 runs of
// 12). Each reading stands where it was made (ReadingPeriodTest shows it for any lateness).
TEST(AcquisitionTest, ARunOfTSecondsAtRReportsASecondHoldsTTimesRReadings) {
  const struct {
    double rate;
    int runs;
    long spread;  // readings more or fewer than T x R
  } rows[] = {{50, 2, 0}, {4000, 3, 1}};
  for (const auto& row : rows) {
    for (int run = 0; run < row.runs; ++run) {
      CliHarness h;
      SimInstrument& instrument = h.AddSteady(u"0001A2B3", SimPacing::kPaced, row.rate);
      const CliResult r = h.Run({"stats", "--time", "1s"});
      instrument.SetPacing(SimPacing::kOnDemand);
      EXPECT_EQ(r.status, 0) << r.err;
      const auto lines = CsvLines(r.out);
      ASSERT_EQ(lines.size(), 2u) << r.out;
      EXPECT_NEAR(std::stol(Fields(lines[1])[1]), static_cast<long>(row.rate), row.spread)
          << row.rate << "/s, run " << run << ": " << lines[1] << ", dropped "
          << instrument.Counters().dropped;
    }
  }
}

// The instrument is there but sends nothing: each read waits its whole bound. Ctrl-C
// during that wait ends the run as asked, within about one bound.
TEST(AcquisitionTest, CtrlCWhileASilentInstrumentIsAwaitedEndsTheRunAsAsked) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } rows[] = {
      {{"log", "--continuous"}, 0, ""},
      {{"log", "--samples", "10"}, 130, "lr51: interrupted after 0 readings of 10\n"},
  };
  for (const auto& row : rows) {
    CliHarness h;
    SimInstrument& instrument = h.AddSteady(u"0001A2B3", SimPacing::kPaced);
    instrument.SetNoAnswer(true);
    const auto start = steady_clock::now();
    std::thread ctrlC([&] {
      while (instrument.ReadsInFlight() == 0) std::this_thread::yield();
      std::this_thread::sleep_for(200ms);
      h.stop = true;
    });
    const CliResult r = h.Run(row.args);
    const auto took = steady_clock::now() - start;
    ctrlC.join();
    instrument.SetPacing(SimPacing::kOnDemand);
    EXPECT_EQ(r.status, row.status) << row.args[1];
    EXPECT_EQ(r.err, row.err) << row.args[1];
    EXPECT_LT(took, 1500ms) << row.args[1];
  }
}

}  // namespace
}  // namespace lr51::cli
