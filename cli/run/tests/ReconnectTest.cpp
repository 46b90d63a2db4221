// --reconnect: an instrument that goes away and comes back, or falls silent and sends
// again; Ctrl-C and the time limit while the run waits; what the user sees of a gap. On
// the in-process simulated instrument.

#include <gtest/gtest.h>

#include <regex>

#include "cli/run/Acquisition.h"
#include "cli/testing/CliHarness.h"
#include "devicelib/DeviceTable.h"
#include "devicelib/SettlingReads.h"

namespace lr51::cli {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;
using std::chrono::steady_clock;

// A run of Acquire on one paced instrument, with what it handed on.
struct DirectRun {
  SimPlatform platform;
  SimInstrument& instrument = platform.AddInstrument();
  DeviceTable table;
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::vector<Reading> readings;
  std::vector<microseconds> gapsTold;
  std::vector<std::size_t> awayTold;  // the readings handed on when each wait began

  explicit DirectRun(double rate) {
    CliHarness::MakeSteady(instrument);
    instrument.SetPacing(SimPacing::kPaced, rate);
  }
  ~DirectRun() { instrument.SetPacing(SimPacing::kOnDemand); }
  std::size_t Count() {
    const std::lock_guard lock(mutex);
    return readings.size();
  }
  RunOutcome Run(const RunSettings& settings) {
    if (FindDevices(platform, table) != 1) ADD_FAILURE() << "no instrument";
    RunInstrument instrumentOfRun(platform, table);
    return Acquire(
        instrumentOfRun, settings, stop,
        [this](const Reading& r) {
          const std::lock_guard lock(mutex);
          readings.push_back(r);
          return true;
        },
        [this](microseconds gap) { gapsTold.push_back(gap); },
        [this] { awayTold.push_back(Count()); });
  }
};

RunSettings Continuous(int stage = -1) {
  RunSettings s;
  s.limit.kind = LimitKind::kContinuous;
  s.stage = stage;
  s.reconnect = true;
  return s;
}

// Unplugged and plugged again: the run waits, sets the stage it had (the instrument came
// back at its start-up stage), drops the settling reads and goes on, its indices
// unbroken; the first reading after the return carries the gap, told once.
TEST(Reconnect, AnInstrumentThatComesBackIsReadOnAtItsStage) {
  DirectRun run(4000);
  std::chrono::system_clock::time_point plugged;
  std::thread plan([&] {
    ASSERT_TRUE(Eventually([&] { return run.Count() >= 400; }));
    run.platform.Unplug(run.instrument);
    std::this_thread::sleep_for(300ms);
    plugged = std::chrono::system_clock::now();
    run.platform.Plug(run.instrument);
    Eventually([&] { return run.Count() >= 800; });
    run.stop = true;
  });
  const RunOutcome outcome = run.Run(Continuous(2));
  plan.join();
  EXPECT_EQ(outcome.reason, EndReason::kStopped);
  ASSERT_EQ(outcome.gaps.size(), 1u);
  ASSERT_EQ(run.gapsTold, outcome.gaps);
  EXPECT_GE(outcome.gaps[0], 300ms);
  EXPECT_FALSE(outcome.endedAway);
  std::size_t back = 0;
  for (std::size_t i = 0; i < run.readings.size(); ++i) {
    const Reading& r = run.readings[i];
    EXPECT_EQ(r.index, i);
    EXPECT_EQ(r.code, 0x10) << "reading " << i;
    EXPECT_EQ(r.value, 2000) << "reading " << i;
    if (r.gap.count() > 0) {
      EXPECT_EQ(back, 0u) << "a second reading with a gap: " << i;
      back = i;
      EXPECT_EQ(r.gap, outcome.gaps[0]);
      // The gap is from the last reading before to this one.
      EXPECT_NEAR(static_cast<double>((r.elapsed - run.readings[i - 1].elapsed).count()),
                  static_cast<double>(r.gap.count()), 2000.0);
    }
  }
  ASSERT_GE(back, 400u);
  // The wait was told once, after the last reading before the gap.
  EXPECT_EQ(run.awayTold, std::vector<std::size_t>{back});
  // From the plug to the first reading: the arrival, a listing, the stage and the
  // settling reads (50 ms at 4000 reports a second). Without the arrival the next look,
  // up to a second after the last, would decide.
  EXPECT_LT(run.readings[back].utc - plugged, 500ms);
  EXPECT_GE(outcome.discarded, static_cast<std::uint64_t>(kSettlingReports));
  // Every report the run read is a reading or one it dropped on purpose.
  EXPECT_EQ(ReadByTheRun(run.instrument), outcome.readings + outcome.discarded);
  EXPECT_EQ(run.instrument.WrittenTo(SimInterface::kMeasurement),
            (std::vector<std::vector<std::uint8_t>>{{0x00, 0x02}, {0x00, 0x02}}));
}

// After a return the run drops as many reports as the tools drop after a stage change,
// no more: at the stage the instrument comes back with, the first report already counts
// as one of them.
TEST(Reconnect, AReturnCostsTheSettlingReportsAndNothingElse) {
  DirectRun run(4000);
  std::thread plan([&] {
    ASSERT_TRUE(Eventually([&] { return run.Count() >= 300; }));
    run.platform.Unplug(run.instrument);
    std::this_thread::sleep_for(100ms);
    run.platform.Plug(run.instrument);
    Eventually([&] { return run.Count() >= 600; });
    run.stop = true;
  });
  const RunOutcome outcome = run.Run(Continuous());
  plan.join();
  ASSERT_EQ(outcome.gaps.size(), 1u);
  EXPECT_EQ(outcome.discarded, static_cast<std::uint64_t>(kSettlingReports));
  EXPECT_EQ(ReadByTheRun(run.instrument), outcome.readings + kSettlingReports);
}

// No report within the bound: the instrument is still listed but silent. The run opens
// it again and again, a second apart, until it sends.
TEST(Reconnect, ASilentInstrumentIsWaitedForUntilItSendsAgain) {
  DirectRun run(2000);
  std::thread plan([&] {
    ASSERT_TRUE(Eventually([&] { return run.Count() >= 200; }));
    run.instrument.SetNoAnswer(true);
    std::this_thread::sleep_for(2500ms);
    run.instrument.SetNoAnswer(false);
    Eventually([&] { return run.Count() >= 600; });
    run.stop = true;
  });
  const RunOutcome outcome = run.Run(Continuous());
  plan.join();
  EXPECT_EQ(outcome.reason, EndReason::kStopped);
  ASSERT_EQ(outcome.gaps.size(), 1u);
  EXPECT_GE(outcome.gaps[0], 2500ms);
  EXPECT_LT(outcome.gaps[0], 5000ms);
  EXPECT_EQ(ReadByTheRun(run.instrument), outcome.readings + outcome.discarded);
  // The run knew stage 0 from its readings and set it again.
  const auto written = run.instrument.WrittenTo(SimInterface::kMeasurement);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.back(), (std::vector<std::uint8_t>{0x00, 0x00}));
}

// Ctrl-C while the run waits, and a time limit that runs out meanwhile, end the run as
// they would end it at any other time.
TEST(Reconnect, CtrlCOrTheTimeLimitEndTheWait) {
  for (const bool ctrlC : {true, false}) {
    DirectRun run(4000);
    RunSettings settings = Continuous();
    if (!ctrlC) {
      settings.limit.kind = LimitKind::kTime;
      settings.limit.time = 600ms;
    }
    steady_clock::time_point unplugged;
    std::thread plan([&] {
      ASSERT_TRUE(Eventually([&] { return run.Count() >= 200; }));
      unplugged = steady_clock::now();
      run.platform.Unplug(run.instrument);
      if (ctrlC) {
        std::this_thread::sleep_for(300ms);
        run.stop = true;
      }
    });
    const RunOutcome outcome = run.Run(settings);
    const auto waited = steady_clock::now() - unplugged;
    plan.join();
    EXPECT_EQ(outcome.reason, ctrlC ? EndReason::kStopped : EndReason::kLimit);
    EXPECT_TRUE(outcome.endedAway);
    EXPECT_TRUE(outcome.gaps.empty());
    EXPECT_LT(waited, ctrlC ? 300ms + 400ms : 700ms) << (ctrlC ? "Ctrl-C" : "time");
    EXPECT_GT(outcome.awayAtEnd, ctrlC ? 250ms : 400ms);
  }
}

// What the user sees of it: a gap_s column, one line for each gap, and the run's status.
TEST(Reconnect, TheGapIsAColumnAndALineOnStandardError) {
  TempFolder folder;
  for (const bool toFile : {false, true}) {
    CliHarness h;
    SimInstrument& instrument = h.AddSteady(u"0001A2B3", SimPacing::kPaced, 4000);
    std::thread plan([&] {
      ASSERT_TRUE(Eventually([&] { return instrument.Counters().delivered >= 400; }));
      h.platform.Unplug(instrument);
      std::this_thread::sleep_for(200ms);
      h.platform.Plug(instrument);
      ASSERT_TRUE(Eventually([&] { return instrument.Counters().delivered >= 1200; }));
      h.stop = true;
    });
    const std::string path = folder / (toFile ? "gap.csv" : "unused.csv");
    std::vector<std::string> args = {"log", "--continuous", "--reconnect"};
    if (toFile) args.insert(args.end(), {"-o", path});
    const CliResult r = h.Run(args);
    plan.join();
    instrument.SetPacing(SimPacing::kOnDemand);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(
        std::regex_match(r.err, std::regex(R"(lr51: the instrument was away for 0\.\d{3} s; going on
)"))) << r.err;
    bool whole = false;
    const auto lines = CsvLines(toFile ? ReadFile(path) : r.out, &whole);
    EXPECT_TRUE(whole);
    ASSERT_GT(lines.size(), 800u);
    EXPECT_EQ(lines[0], "utc_time,elapsed_s,index,stage,value,saturated,gap_s");
    std::size_t gaps = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const auto f = Fields(lines[i]);
      ASSERT_EQ(f.size(), 7u) << lines[i];
      EXPECT_EQ(f[2], std::to_string(i - 1));
      if (!f[6].empty()) {
        ++gaps;
        EXPECT_GE(std::stod(f[6]), 0.2) << lines[i];
      }
    }
    EXPECT_EQ(gaps, 1u);
  }
}

}  // namespace
}  // namespace lr51::cli
