// lr51 dark: each stage measured, the record stored, and the runs that subtract it; what
// it refuses. On the in-process simulated instrument.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <regex>

#include "cli/dark/DarkRecord.h"
#include "cli/shared/JsonText.h"
#include "cli/testing/CliHarness.h"
#include "devicelib/SettlingReads.h"

namespace lr51::cli {
namespace {

using namespace std::chrono_literals;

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
