// Runs left to themselves: an instrument that goes away and comes back (--reconnect), a
// light that changes by decades (--auto-range), saturated readings, a row per interval
// (--every), the dark readings (lr51 dark, --dark). On the in-process simulated instrument.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <regex>

#include "cli/Acquisition.h"
#include "cli/DarkRecord.h"
#include "cli/JsonText.h"
#include "cli/tests/CliHarness.h"
#include "devicelib/DeviceTable.h"
#include "devicelib/SettlingReads.h"

namespace lr51::cli {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;
using std::chrono::steady_clock;

// Waits (bounded) for a condition another thread makes true.
bool Eventually(const std::function<bool()>& condition, std::chrono::seconds bound = 20s) {
  const auto deadline = steady_clock::now() + bound;
  while (!condition()) {
    if (steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// The reports the instrument handed to the run's reads (those that waited in the queue
// when the run began are dropped without a wait, not read).
std::uint64_t ReadByTheRun(const SimInstrument& instrument) {
  const SimCounters c = instrument.Counters();
  return c.delivered - c.deliveredWithoutWait;
}

// A run of Acquire on one paced instrument, with what it handed on.
struct DirectRun {
  SimPlatform platform;
  SimInstrument& instrument = platform.AddInstrument();
  DeviceTable table;
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::vector<Reading> readings;
  std::vector<microseconds> gapsTold;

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
        [this](microseconds gap) { gapsTold.push_back(gap); });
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
  steady_clock::time_point plugged;
  std::thread plan([&] {
    ASSERT_TRUE(Eventually([&] { return run.Count() >= 400; }));
    run.platform.Unplug(run.instrument);
    std::this_thread::sleep_for(300ms);
    plugged = steady_clock::now();
    run.platform.Plug(run.instrument);
    Eventually([&] { return run.Count() >= 800; });
    run.stop = true;
  });
  const RunOutcome outcome = run.Run(Continuous(2));
  plan.join();
  EXPECT_EQ(outcome.end, RunEnd::kStopped);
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
  // From the return to the first reading: the arrival, a listing, the stage and the
  // settling reads (50 ms at 4000 reports a second).
  const auto firstBack = run.readings[back].elapsed - run.readings[back - 1].elapsed;
  EXPECT_LT(firstBack - run.readings[back].gap, 1ms);
  EXPECT_GE(outcome.discarded, static_cast<std::uint64_t>(kSettlingReports));
  // Every report the run read is a reading or one it dropped on purpose.
  EXPECT_EQ(ReadByTheRun(run.instrument), outcome.readings + outcome.discarded);
  EXPECT_EQ(run.instrument.WrittenTo(SimInterface::kMeasurement),
            (std::vector<std::vector<std::uint8_t>>{{0x00, 0x02}, {0x00, 0x02}}));
  (void)plugged;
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
  EXPECT_EQ(outcome.end, RunEnd::kStopped);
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
    EXPECT_EQ(outcome.end, ctrlC ? RunEnd::kStopped : RunEnd::kLimit);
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

// The light steps by decades up and down: the run follows it stage by stage. The only
// saturated rows are those that made it switch down, the settling reads are dropped after
// each switch, and the level is the light whatever the stage.
TEST(AutoRangeRun, TheStageFollowsTheLightAndTheLevelRunsOn) {
  CliHarness h;
  SimInstrument& instrument = h.AddSteady(u"0001A2B3", SimPacing::kPaced, 4000);
  // Stage k reads the light times 10^k; the run settles where that is 4000 to 65534.
  struct Step {
    double light;
    int stage;
  };
  const Step steps[] = {{0.05, 5}, {50, 3}, {5000, 1}, {0.5, 4}, {30000, 0}};
  instrument.SetLightLevel(steps[0].light);
  std::thread plan([&] {
    for (const Step& s : steps) {
      instrument.SetLightLevel(s.light);
      const std::uint64_t from = instrument.Counters().delivered;
      ASSERT_TRUE(Eventually([&] {
        return instrument.ActiveStage() == s.stage && instrument.Counters().delivered > from + 3000;
      })) << "light "
          << s.light << " at stage " << instrument.ActiveStage();
    }
    h.stop = true;
  });
  const CliResult r = h.Run({"log", "--continuous", "--auto-range"});
  plan.join();
  instrument.SetPacing(SimPacing::kOnDemand);
  EXPECT_EQ(r.status, 3) << r.err;  // it holds the saturated readings that made it switch
  EXPECT_EQ(r.err.rfind("lr51: saturated readings: ", 0), 0u) << r.err;
  const auto lines = CsvLines(r.out);
  ASSERT_GT(lines.size(), 5u * 3000u);
  EXPECT_EQ(lines[0], "utc_time,elapsed_s,index,stage,value,saturated,level");
  int switches = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto f = Fields(lines[i]);
    ASSERT_EQ(f.size(), 7u) << lines[i];
    const int stage = std::stoi(f[3]);
    const int value = std::stoi(f[4]);
    const bool saturated = f[5] == "1";
    EXPECT_EQ(saturated, value == 65535) << lines[i];
    if (i + 1 < lines.size()) {
      const auto next = Fields(lines[i + 1]);
      const int nextStage = std::stoi(next[3]);
      // A saturated row is followed by a row one stage down, and only then does the run
      // go down; between the two the settling reads went by (50 ms at 4000 a second).
      EXPECT_EQ(saturated && stage > 0, nextStage == stage - 1) << lines[i] << "\n" << lines[i + 1];
      if (nextStage != stage) {
        ++switches;
        EXPECT_EQ(std::abs(nextStage - stage), 1) << lines[i] << "\n" << lines[i + 1];
        EXPECT_GE(std::stod(next[1]) - std::stod(f[1]), 0.045) << lines[i] << "\n" << lines[i + 1];
      }
    }
    if (!saturated && value >= 4000) {
      const double level = std::stod(f[6]);
      bool known = false;
      for (const Step& s : steps) known = known || std::abs(level / (s.light / 1000) - 1) < 0.001;
      EXPECT_TRUE(known) << "level " << level << " of " << lines[i];
    }
  }
  // 0 up to 5, down to 3, to 1, up to 4, down to 0.
  EXPECT_EQ(switches, 5 + 2 + 2 + 3 + 4);
  const auto written = instrument.WrittenTo(SimInterface::kMeasurement);
  EXPECT_EQ(written.size(), 16u);
}

// A reading at the top of the range is saturated: marked in its row, counted per stage,
// told once on standard error and in the status (3), where a failure or Ctrl-C of a
// limited run says more and keeps its own.
TEST(Saturation, MarkedCountedToldAndInTheStatus) {
  const std::string note =
      "saturated readings: 3 of 3 at the top of the range (65535), where the light is too "
      "bright for the stage; see the saturated column, or use a lower --stage or --auto-range";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  } rows[] = {
      {{"stats", "--samples", "3", "--stage", "3"},
       3,
       "stage,count,min,max,mean,stddev,peak_to_peak,saturated\n"
       "3,3,65535,65535,65535.000,0.000,0,3\n",
       "lr51: " + note + "\n"},
      {{"stats", "--samples", "3", "--stage", "2"},
       0,
       "stage,count,min,max,mean,stddev,peak_to_peak,saturated\n"
       "2,3,10000,10000,10000.000,0.000,0,0\n",
       ""},
      {{"stats", "--samples", "3", "--stage", "3", "--json"},
       3,
       "{\n  \"serialNumber\": \"0001A2B3\",\n  \"stages\": [\n    {\n      \"stage\": 3,\n"
       "      \"count\": 3,\n      \"min\": 65535,\n      \"max\": 65535,\n      \"mean\": "
       "65535.0,\n"
       "      \"stddev\": 0.0,\n      \"peakToPeak\": 0,\n      \"saturated\": 3\n    }\n  ]\n}\n",
       "lr51: " + note + "\n"},
  };
  for (const auto& row : rows) {
    CliHarness h;
    h.AddSteady().SetLightLevel(100);
    const CliResult r = h.Run(row.args);
    EXPECT_EQ(r.status, row.status) << row.args[0] << " " << row.args[4];
    EXPECT_EQ(r.out, row.out) << row.args[0] << " " << row.args[4];
    EXPECT_EQ(r.err, row.err) << row.args[0] << " " << row.args[4];
  }
  CliHarness log;
  log.AddSteady().SetLightLevel(100);
  const CliResult r = log.Run({"log", "--samples", "3", "--stage", "3"});
  EXPECT_EQ(r.status, 3);
  const auto lines = CsvLines(r.out);
  ASSERT_EQ(lines.size(), 4u);
  for (std::size_t i = 1; i < 4; ++i) {
    const auto f = Fields(lines[i]);
    EXPECT_EQ(std::vector<std::string>(f.begin() + 2, f.end()),
              (std::vector<std::string>{std::to_string(i - 1), "3", "65535", "1"}))
        << lines[i];
  }
  EXPECT_EQ(r.err, "lr51: " + note + "\n");

  // Ctrl-C of a limited run: 130 and both lines; of a continuous run: as asked, so 3.
  for (const bool limited : {true, false}) {
    CliHarness h;
    SimInstrument& instrument = h.AddSteady(u"0001A2B3", SimPacing::kPaced, 4000);
    instrument.SetLightLevel(100);
    std::thread ctrlC = After(instrument, 400, [&h] { h.stop = true; });
    std::vector<std::string> args = {"log", "--stage", "4"};
    if (limited) {
      args.insert(args.end(), {"--time", "1h"});
    } else {
      args.push_back("--continuous");
    }
    const CliResult c = h.Run(args);
    ctrlC.join();
    instrument.SetPacing(SimPacing::kOnDemand);
    const std::uint64_t rows = CsvLines(c.out).size() - 1;
    const std::string saturated = "lr51: saturated readings: " + std::to_string(rows) + " of " +
                                  std::to_string(rows) + " at the top of the range";
    EXPECT_EQ(c.status, limited ? 130 : 3) << c.err;
    const auto err = CsvLines(c.err);
    ASSERT_EQ(err.size(), limited ? 2u : 1u) << c.err;
    if (limited) {
      EXPECT_EQ(err[0].rfind("lr51: interrupted after ", 0), 0u) << c.err;
    }
    EXPECT_EQ(err.back().rfind(saturated, 0), 0u) << c.err;
  }
}

// A row per interval: every reading counts in one row, to a file and to standard output.
TEST(IntervalRun, EveryReadingCountsInTheRowOfItsInterval) {
  TempFolder folder;
  for (const bool toFile : {false, true}) {
    CliHarness h;
    SimInstrument& instrument = h.AddSteady(u"0001A2B3", SimPacing::kPaced, 4000);
    const std::string path = folder / "every.csv";
    std::vector<std::string> args = {"log", "--samples", "2000", "--every", "100ms"};
    if (toFile) args.insert(args.end(), {"-o", path});
    const CliResult r = h.Run(args);
    instrument.SetPacing(SimPacing::kOnDemand);
    EXPECT_EQ(r.status, 0) << r.err;
    const auto lines = CsvLines(toFile ? ReadFile(path) : r.out);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "utc_time,elapsed_s,stage,count,min,max,mean,stddev,saturated");
    std::uint64_t counted = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const auto f = Fields(lines[i]);
      ASSERT_EQ(f.size(), 9u) << lines[i];
      EXPECT_NEAR(std::stod(f[1]), 0.1 * static_cast<double>(i - 1), 1e-9) << lines[i];
      EXPECT_EQ(f[2], "0");
      EXPECT_EQ(f[4], "20");
      EXPECT_EQ(f[5], "20");
      if (i + 1 < lines.size()) {
        EXPECT_NEAR(std::stod(f[3]), 400, 40) << lines[i];
      }
      counted += std::stoull(f[3]);
    }
    EXPECT_EQ(counted, 2000u);
  }
}

// lr51 dark, then runs that subtract what it stored.
struct DarkFixture {
  TempFolder folder;
  CliHarness h;
  SimInstrument& instrument = h.AddSteady();
  DarkFixture() {
    h.darkFolder = folder / "lumenrider51";
    instrument.SetLightLevel(0.001);  // stage k reads 10^(k-3): 0, 0, 0, 1, 10, 100
  }
  std::vector<std::string> Records() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(h.darkFolder, ec)) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }
};

TEST(Dark, EachStageIsMeasuredStoredAndThenSubtracted) {
  DarkFixture d;
  ASSERT_EQ(d.h.Run({"stage", "2"}).status, 0);
  d.instrument.ClearWritten();
  const CliResult r = d.h.Run({"dark", "--yes", "--samples", "20"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto records = d.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(std::regex_match(records[0], std::regex(R"(dark-0001A2B3-\d{8}T\d{6}Z\.json)")))
      << records[0];
  EXPECT_EQ(r.out,
            "dark readings of instrument 0001A2B3, 20 a stage:\n"
            "  stage 0 (10^3): 0.000, standard deviation 0.000\n"
            "  stage 1 (10^4): 0.000, standard deviation 0.000\n"
            "  stage 2 (10^5): 0.000, standard deviation 0.000\n"
            "  stage 3 (10^6): 1.000, standard deviation 0.000\n"
            "  stage 4 (10^7): 10.000, standard deviation 0.000\n"
            "  stage 5 (10^8): 100.000, standard deviation 0.000\n"
            "stored in " +
                d.h.darkFolder + "/" + records[0] + "\n");
  // Each stage in turn, then back to the stage it had.
  EXPECT_EQ(d.instrument.WrittenTo(SimInterface::kMeasurement),
            (std::vector<std::vector<std::uint8_t>>{
                {0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 2}}));
  // The settling reports were dropped at each stage before its readings.
  EXPECT_GE(ReadByTheRun(d.instrument), 6u * (kSettlingReports + 20));

  d.instrument.SetLightLevel(0.003);  // stage 5 reads 300, stage 4 30
  const CliResult log = d.h.Run({"log", "--samples", "3", "--stage", "5", "--dark"});
  EXPECT_EQ(log.status, 0) << log.err;
  const auto lines = CsvLines(log.out);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "utc_time,elapsed_s,index,stage,value,saturated,corrected,dark_record");
  EXPECT_EQ(lines[1].substr(lines[1].find(",0,5,")), ",0,5,300,0,200.000," + records[0]);
  EXPECT_EQ(lines[2].substr(lines[2].find(",1,5,")), ",1,5,300,0,200.000,");

  const CliResult stats = d.h.Run({"stats", "--samples", "3", "--stage", "4", "--dark"});
  EXPECT_EQ(stats.status, 0) << stats.err;
  EXPECT_EQ(stats.out,
            "stage,count,min,max,mean,stddev,peak_to_peak,saturated,dark,dark_record\n"
            "4,3,20.000,20.000,20.000,0.000,0.000,0,10.000," +
                records[0] + "\n");
  const CliResult json = d.h.Run({"stats", "--samples", "3", "--stage", "4", "--dark", "--json"});
  EXPECT_EQ(json.status, 0) << json.err;
  const Json document = Json::parse(json.out);
  EXPECT_EQ(document["darkRecord"], records[0]);
  EXPECT_EQ(document["stages"][0]["dark"], 10.0);
  EXPECT_EQ(document["stages"][0]["mean"], 20.0);
}

TEST(Dark, NothingIsStoredOrRunWithoutWhatItNeeds) {
  // No record yet: refused before anything is written.
  {
    DarkFixture d;
    const std::string path = d.folder / "run.csv";
    const CliResult r = d.h.Run({"log", "--samples", "3", "--dark", "-o", path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lr51: no dark record of instrument 0001A2B3 in " + d.h.darkFolder +
                         " (measure one with lr51 dark)\n");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(d.instrument.WrittenTo(SimInterface::kMeasurement).empty());
  }
  // A sensor that is not covered saturates: no dark reading.
  {
    DarkFixture d;
    d.instrument.SetLightLevel(20);  // stages 4 and 5 read 65535
    const CliResult r = d.h.Run({"dark", "--yes", "--samples", "5"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "lr51: stage 4, 5 read 65535 (saturated) with the sensor covered: is it "
              "covered? Nothing was stored\n");
    EXPECT_TRUE(d.Records().empty());
  }
  // Asked to cover the sensor: Enter measures, no answer and Ctrl-C do not.
  const struct {
    const char* name;
    const char* input;  // nullptr: a pipe nobody writes to, and Ctrl-C
    int status;
    const char* err;
  } answers[] = {
      {"Enter", "\n", 0, ""},
      {"end of input", "", 1,
       "lr51: no answer on standard input; cover the sensor and give --yes to measure without "
       "asking\n"},
      {"Ctrl-C", nullptr, 130, "lr51: cancelled; nothing was measured\n"},
  };
  for (const auto& a : answers) {
    DarkFixture d;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    if (a.input != nullptr) {
      ASSERT_EQ(write(fds[1], a.input, std::strlen(a.input)),
                static_cast<ssize_t>(std::strlen(a.input)));
      close(fds[1]);
    }
    d.h.in = fds[0];
    std::thread ctrlC;
    if (a.input == nullptr) {
      ctrlC = std::thread([&d] {
        std::this_thread::sleep_for(100ms);
        d.h.stop = true;
      });
    }
    const CliResult r = d.h.Run({"dark", "--samples", "5"});
    if (ctrlC.joinable()) ctrlC.join();
    close(fds[0]);
    if (a.input == nullptr) close(fds[1]);
    EXPECT_EQ(r.status, a.status) << a.name;
    EXPECT_EQ(r.err, std::string("lr51: cover the sensor of instrument 0001A2B3, then press Enter "
                                 "(Ctrl-C to cancel)\n") +
                         a.err)
        << a.name;
    EXPECT_EQ(d.Records().size(), a.status == 0 ? 1u : 0u) << a.name;
  }
}

}  // namespace
}  // namespace lr51::cli
