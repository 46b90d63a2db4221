// Runs left to themselves: a light that changes by decades (--auto-range), saturated
// readings, a row per interval (--every). On the in-process simulated instrument.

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
  // It holds the saturated readings that made it switch (status 3), unless the reader lost
  // reports on a loaded machine: then it says so first, and the run failed (status 1).
  const bool lost = r.err.rfind("lr51: ", 0) == 0 && r.err.find(" dropped ") < r.err.find('\n');
  EXPECT_EQ(r.status, lost ? 1 : 3) << r.err;
  EXPECT_NE(r.err.find("lr51: saturated readings: "), std::string::npos) << r.err;
  const auto lines = CsvLines(r.out);
  // Each step saw more than 3000 reports delivered; of those, every one is a row but the
  // settling reports of the 16 switches and what waited before the run began.
  ASSERT_GT(lines.size(), 5u * 3000u - 16u * kSettlingReports - kSimQueueDepth);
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
       "      \"stddev\": 0.0,\n      \"peakToPeak\": 0,\n      \"saturated\": 3\n    }\n  ],\n"
       "  \"droppedReports\": 0\n}\n",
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
    EXPECT_EQ(lines[0], "utc_time,elapsed_s,stage,count,min,max,mean,stddev,saturated,dropped");
    std::uint64_t counted = 0;
    std::uint64_t countedInWhole = 0;  // in the intervals before the last, which are whole
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const auto f = Fields(lines[i]);
      ASSERT_EQ(f.size(), 10u) << lines[i];
      EXPECT_NEAR(std::stod(f[1]), 0.1 * static_cast<double>(i - 1), 1e-9) << lines[i];
      EXPECT_EQ(f[2], "0");
      EXPECT_EQ(f[4], "20");
      EXPECT_EQ(f[5], "20");
      counted += std::stoull(f[3]);
      if (i + 1 < lines.size()) countedInWhole += std::stoull(f[3]);
    }
    EXPECT_EQ(counted, 2000u);
    // An interval of 100 ms holds 400 readings at 4000 a second, on average: a reading the
    // loop takes late (a loaded machine) counts in the interval it was taken in, so one
    // interval may hold fewer and the next more (333 and more, beside 10 busy loops).
    const double whole = static_cast<double>(lines.size() - 2);
    EXPECT_NEAR(static_cast<double>(countedInWhole) / whole, 400, 20) << toFile;
  }
}

}  // namespace
}  // namespace lr51::cli
