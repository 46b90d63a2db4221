// lr51's commands against the in-process simulated instrument: a table of command lines
// with their output and exit status, then the instrument's faults.

#include <gtest/gtest.h>

#include <chrono>

#include "cli/shared/JsonText.h"
#include "cli/testing/CliHarness.h"

namespace lr51::cli {
namespace {

using namespace std::chrono_literals;

const std::string kInfoTree =
    "Lumenrider51-USB\n"
    "  Hardware\n"
    "    Serialnumber: 0001A2B3\n"
    "    Firmware version: 0102\n"
    "    Production date: 24.12.2021 13:05:00\n"  // 12:05 UTC in Berlin
    "  Erase\n"
    "    Erase count: 12\n"
    "    Erase parameter: 3\n"
    "  Photodiode\n"
    "    Type: BPX65 [1]\n"
    "    Spectrum: 850 nm\n"
    "    Efficency: 50 %\n"
    "    Size: 7.50 mm\u00B2\n"
    "    Material: Silicon [1]\n"
    "  Amplification\n"
    "    0: 10^3\n"
    "    1: 10^4\n"
    "    2: 10^5\n"
    "    3: 10^6\n"
    "    4: 10^7\n"
    "    5: 10^8\n"
    "    Actual: 10^3\n";

struct Row {
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;
};

TEST(CliCommands, CommandLinesWithTheirOutputAndStatus) {
  const Row rows[] = {
      {{"list"}, 0, "0001A2B3  firmware 0102\n", ""},
      {{"info"}, 0, kInfoTree, ""},
      {{"stage", "3"}, 0, "", ""},
      {{"stats", "--samples", "50", "--stage", "2"},
       0,
       "stage,count,min,max,mean,stddev,peak_to_peak,saturated\n2,50,2000,2000,2000.000,0.000,0,"
       "0\n",
       ""},
      {{"stats", "--samples", "1"},
       0,
       "stage,count,min,max,mean,stddev,peak_to_peak,saturated\n0,1,20,20,20.000,,0,0\n",
       ""},
      {{"log", "--samples", "abc"},
       2,
       "",
       "lr51: --samples takes a whole number of readings from 1 to 10^15, not 'abc'\n"},
      {{"stage", "7"}, 2, "", "lr51: the stage is a number from 0 to 5, not '7'\n"},
      {{"info", "--serial", "00000001"},
       1,
       "",
       "lr51: no instrument with serial number 00000001 found (see lr51 list)\n"},
      {{"log", "--bogus"}, 2, "", "lr51: unknown option '--bogus' for log (see lr51 log --help)\n"},
  };
  for (const Row& row : rows) {
    CliHarness h;
    h.AddSteady();
    const CliResult r = h.Run(row.args);
    EXPECT_EQ(r.status, row.status) << row.args[0] << " " << r.err;
    EXPECT_EQ(r.out, row.out) << row.args[0];
    EXPECT_EQ(r.err, row.err) << row.args[0];
  }
}

// An instrument lr51-sim serves is never taken for a real one; a bus that could not be
// used says why instead of looking empty.
TEST(CliCommands, ASimulatedInstrumentSaysSoAndAnUnusableBusSaysWhy) {
  const std::string why = "lr51-sim at /run/x/bus.sock did not answer within 1000 ms";
  CliHarness h;
  h.AddSteady();
  h.simulated = true;
  CliResult r = h.Run({"list"});
  EXPECT_EQ(r.out, "0001A2B3  firmware 0102  simulated (lr51-sim)\n");
  CliHarness info;
  info.AddSteady();
  info.simulated = true;
  r = info.Run({"info"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kInfoTree) + "(a simulated instrument, served by lr51-sim)\n");
  CliHarness json;
  json.AddSteady();
  json.simulated = true;
  r = json.Run({"info", "--json"});
  EXPECT_EQ(Json::parse(r.out)["simulated"], true) << r.out;

  CliHarness gone;
  gone.busProblem = why;
  r = gone.Run({"list"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "virtual bus not used: " + why + "\n");
  EXPECT_EQ(r.err, "lr51: no Lumenrider51-K7 found (virtual bus not used: " + why + ")\n");
  // Every command gives the reason, not list alone.
  const std::vector<std::string> commands[] = {{"info"},
                                               {"stage", "0"},
                                               {"log", "--samples", "5"},
                                               {"stats", "--samples", "5"},
                                               {"dark", "--yes"}};
  for (const auto& command : commands) {
    CliHarness refused;
    refused.busProblem = why;
    r = refused.Run(command);
    EXPECT_EQ(r.status, 1) << command[0];
    EXPECT_EQ(r.err, "lr51: no Lumenrider51-K7 found (virtual bus not used: " + why + ")\n")
        << command[0];
  }
  CliHarness serial;
  serial.busProblem = why;
  r = serial.Run({"--serial", "1", "info"});
  EXPECT_EQ(r.err, "lr51: no instrument with serial number 00000001 found (virtual bus not used: " +
                       why + ") (see lr51 list)\n");
  CliHarness goneJson;
  goneJson.busProblem = why;
  r = goneJson.Run({"list", "--json"});
  EXPECT_EQ(Json::parse(r.out)["virtualBusProblem"], why) << r.out;
}

TEST(CliCommands, HelpOfEveryCommandOnStandardOutput) {
  for (const char* name : {"list", "info", "stage", "log", "stats", "convert", "dark", "plot"}) {
    CliHarness h;
    const CliResult r = h.Run({name, "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind(std::string("Usage: lr51 ") + name, 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
}

TEST(CliCommands, InfoAsJsonCarriesNumbersAndShownTexts) {
  CliHarness h;
  h.AddSteady();
  ASSERT_EQ(h.Run({"stage", "4"}).status, 0);
  const CliResult r = h.Run({"info", "--json"});
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(Json::accept(r.out)) << r.out;
  // The document as lr51 has always printed it: the same keys in the same order, the
  // same values (7.50 is the number 7.5).
  using Ordered = nlohmann::ordered_json;
  EXPECT_EQ(Ordered::parse(r.out), Ordered::parse(R"({
  "serialNumber": "0001A2B3",
  "firmwareVersion": "0102",
  "productionDate": 1640347500,
  "productionDateText": "24.12.2021 13:05:00",
  "eraseCount": 12,
  "eraseParameter": 3,
  "photodiode": {
    "type": 1,
    "typeText": "BPX65",
    "spectrumNm": 850,
    "efficiencyPercent": 50,
    "sizeMm2": 7.50,
    "material": 1,
    "materialText": "Silicon"
  },
  "stages": [
    {"stage": 0, "code": 4, "exponent": 3, "factor": "10^3"},
    {"stage": 1, "code": 8, "exponent": 4, "factor": "10^4"},
    {"stage": 2, "code": 16, "exponent": 5, "factor": "10^5"},
    {"stage": 3, "code": 32, "exponent": 6, "factor": "10^6"},
    {"stage": 4, "code": 64, "exponent": 7, "factor": "10^7"},
    {"stage": 5, "code": 128, "exponent": 8, "factor": "10^8"}
  ],
  "actual": {"code": 64, "exponent": 7, "factor": "10^7", "stage": 4},
  "simulated": false
}
)"));
  EXPECT_EQ(r.out.back(), '\n');
}

// What a script reads: one document per run, whatever the instrument's state.
TEST(CliCommands, ListAndStatsAsJson) {
  struct JsonRow {
    const char* what;
    std::function<void(CliHarness&)> setUp;
    std::vector<std::string> args;
    int status;
    const char* json;
  };
  const auto one = [](CliHarness& h) { h.AddSteady(); };
  const auto two = [](CliHarness& h) {
    h.AddSteady(u"0001A2B3");
    h.AddSteady(u"0001A2B4");
  };
  const auto noAccess = [](CliHarness& h) {
    SimInstrument& i = h.AddSteady();
    i.SetOpenFault(SimInterface::kMeasurement, SimOpenFault::kWorkingOpenFails);
    i.SetOpenFault(SimInterface::kParameter, SimOpenFault::kWorkingOpenFails);
    h.nodes = {{"/dev/hidraw3", "Photometer", "", "Permission denied"}};
  };
  const JsonRow rows[] = {
      {"two",
       two,
       {"list", "--json"},
       0,
       R"({"instruments": [
             {"serialNumber": "0001A2B3", "accessible": true, "firmwareVersion": "0102",
              "simulated": false},
             {"serialNumber": "0001A2B4", "accessible": true, "firmwareVersion": "0102",
              "simulated": false}],
           "inaccessibleNodes": [], "virtualBusProblem": null})"},
      {"none",
       [](CliHarness&) {},
       {"list", "--json"},
       1,
       R"({"instruments": [], "inaccessibleNodes": [], "virtualBusProblem": null})"},
      {"no access",
       noAccess,
       {"list", "--json"},
       1,
       R"({"instruments": [
             {"serialNumber": "0001A2B3", "accessible": false, "firmwareVersion": null,
              "simulated": false}],
           "inaccessibleNodes": [{"path": "/dev/hidraw3", "product": "Photometer",
                                  "serialNumber": null, "reason": "Permission denied"}],
           "virtualBusProblem": null})"},
      {"one reading",
       one,
       {"stats", "--samples", "1", "--json"},
       0,
       R"({"serialNumber": "0001A2B3", "stages": [{"stage": 0, "count": 1, "min": 20,
           "max": 20, "mean": 20.0, "stddev": null, "peakToPeak": 0, "saturated": 0}],
           "droppedReports": 0})"},
      {"stage 1",
       one,
       {"stats", "--samples", "3", "--stage", "1", "--json"},
       0,
       R"({"serialNumber": "0001A2B3", "stages": [{"stage": 1, "count": 3, "min": 200,
           "max": 200, "mean": 200.0, "stddev": 0.0, "peakToPeak": 0, "saturated": 0}],
           "droppedReports": 0})"},
  };
  for (const JsonRow& row : rows) {
    CliHarness h;
    row.setUp(h);
    const CliResult r = h.Run(row.args);
    EXPECT_EQ(r.status, row.status) << row.what << ": " << r.err;
    ASSERT_TRUE(Json::accept(r.out)) << row.what << ": " << r.out;
    EXPECT_EQ(Json::parse(r.out), Json::parse(row.json)) << row.what << ": " << r.out;
  }
}

TEST(CliCommands, StageWritesWhatGainpicksSetWrites) {
  CliHarness h;
  SimInstrument& instrument = h.AddSteady();
  instrument.SetStartupStatus(0);
  const CliResult r = h.Run({"stage", "5", "--startup"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Amplification set as startup value\n");
  const auto measurement = instrument.WrittenTo(SimInterface::kMeasurement);
  ASSERT_EQ(measurement.size(), 1u);
  EXPECT_EQ(measurement[0], (std::vector<std::uint8_t>{0x00, 0x05}));
  const auto parameter = instrument.WrittenTo(SimInterface::kParameter);
  ASSERT_EQ(parameter.size(), 2u);  // the configuration read, then the start-up stage
  std::vector<std::uint8_t> startup(65, 0);
  startup[1] = 0x02;
  startup[2] = 0x05;
  EXPECT_EQ(parameter[1], startup);
  EXPECT_EQ(instrument.ActiveStage(), 5);
  EXPECT_EQ(instrument.StartupStage(), 5);
}

// Each row sets up a platform that is not a single well instrument and says what every
// command must then tell the user.
struct FaultRow {
  const char* what;
  std::function<void(CliHarness&)> setUp;
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;
};

TEST(CliCommands, RefusalsAndFaultsGiveOneLineAndNonZeroStatus) {
  const auto none = [](CliHarness&) {};
  const auto two = [](CliHarness& h) {
    h.AddSteady(u"0001A2B3");
    h.AddSteady(u"0001A2B4");
  };
  const auto noAccess = [](CliHarness& h) {
    SimInstrument& i = h.AddSteady();
    i.SetOpenFault(SimInterface::kMeasurement, SimOpenFault::kWorkingOpenFails);
    i.SetOpenFault(SimInterface::kParameter, SimOpenFault::kWorkingOpenFails);
    h.nodes = {{"/dev/hidraw3", "Photometer", "0001A2B3", "Permission denied"},
               {"/dev/hidraw4", "LR51 Parameters", "0001A2B3", "Permission denied"}};
  };
  // Listed, then gone before its interfaces were opened (an unplug at that moment): no
  // node that this user may not open.
  const auto goneWhileOpened = [](CliHarness& h) {
    SimInstrument& i = h.AddSteady();
    i.SetOpenFault(SimInterface::kMeasurement, SimOpenFault::kWorkingOpenFails);
    i.SetOpenFault(SimInterface::kParameter, SimOpenFault::kWorkingOpenFails);
  };
  const auto silent = [](CliHarness& h) { h.AddSteady().SetNoAnswer(true); };
  const auto shortReports = [](CliHarness& h) { h.AddSteady().SetReportLength(6); };
  const auto refusesStartup = [](CliHarness& h) { h.AddSteady().SetStartupStatus(1); };
  const std::string hint =
      "install the udev rule 70-lumenrider51.rules (see 'The udev rule' in the README), then plug "
      "the instrument in again";
  const FaultRow rows[] = {
      {"no instrument", none, {"list"}, 1, "", "lr51: no Lumenrider51-K7 found\n"},
      {"no instrument", none, {"info"}, 1, "", "lr51: no Lumenrider51-K7 found\n"},
      {"no instrument", none, {"stage", "1"}, 1, "", "lr51: no Lumenrider51-K7 found\n"},
      {"no instrument", none, {"log", "--samples", "5"}, 1, "", "lr51: no Lumenrider51-K7 found\n"},
      {"two", two, {"list"}, 0, "0001A2B3  firmware 0102\n0001A2B4  firmware 0102\n", ""},
      {"two", two, {"list", "--serial", "1a2b4"}, 0, "0001A2B4  firmware 0102\n", ""},
      {"two",
       two,
       {"--serial", "1", "list"},
       1,
       "",
       "lr51: no instrument with serial number 00000001 found\n"},
      {"two",
       two,
       {"info"},
       1,
       "",
       "lr51: 2 instruments found; choose one with --serial (see lr51 list)\n"},
      {"two",
       two,
       {"stats", "--samples", "2", "--serial", "1a2b4"},
       0,
       "stage,count,min,max,mean,stddev,peak_to_peak,saturated\n0,2,20,20,20.000,0.000,0,0\n",
       ""},
      {"no access",
       noAccess,
       {"list"},
       1,
       "0001A2B3  not accessible\n"
       "not accessible: /dev/hidraw3 (Photometer, serial 0001A2B3): Permission denied\n"
       "not accessible: /dev/hidraw4 (LR51 Parameters, serial 0001A2B3): Permission denied\n",
       "lr51: this user may not open the instrument: " + hint + "\n"},
      {"no access",
       noAccess,
       {"list", "--serial", "0001A2B4"},
       1,
       "",
       "lr51: no instrument with serial number 0001A2B4 found\n"},
      {"no access",
       noAccess,
       {"log", "--continuous"},
       1,
       "",
       "lr51: the instrument 0001A2B3 is there but this user may not open it: " + hint + "\n"},
      {"gone while opened",
       goneWhileOpened,
       {"stage", "3", "--startup"},
       1,
       "",
       "lr51: the instrument 0001A2B3 was found but could not be opened: it may have gone away "
       "(see lr51 list)\n"},
      {"no configuration",
       silent,
       {"info"},
       1,
       "",
       "lr51: the instrument did not answer the configuration request (-1)\n"},
      {"no configuration",
       silent,
       {"stage", "2"},
       1,
       "",
       "lr51: the instrument did not answer the configuration request (-1); nothing was set\n"},
      {"silent",
       silent,
       {"log", "--samples", "5"},
       1,
       "utc_time,elapsed_s,index,stage,value,saturated\n",
       "lr51: the instrument sent no reading for 1 s; stopped after 0 readings\n"},
      {"short reports",
       shortReports,
       {"info"},
       1,
       kInfoTree.substr(0, kInfoTree.size() - 2) + "0\n",
       "lr51: no measurement report arrived: the active stage is unknown\n"},
      {"short reports",
       shortReports,
       {"stats", "--samples", "5"},
       1,
       "",
       "lr51: the instrument sent only reports of a wrong length (6 bytes instead of 7) for 1 s; "
       "stopped after 0 readings\n"},
      {"start-up refused",
       refusesStartup,
       {"stage", "2", "--startup"},
       1,
       "",
       "lr51: Error: Can not set amplification as startup value\n"},
  };
  for (const FaultRow& row : rows) {
    CliHarness h;
    row.setUp(h);
    const CliResult r = h.Run(row.args);
    EXPECT_EQ(r.status, row.status) << row.what << ": " << row.args[0];
    EXPECT_EQ(r.out, row.out) << row.what << ": " << row.args[0];
    EXPECT_EQ(r.err, row.err) << row.what << ": " << row.args[0];
  }
}

TEST(CliCommands, RefusedStartupStageLeavesTheActiveStageSet) {
  CliHarness h;
  SimInstrument& instrument = h.AddSteady();
  instrument.SetStartupStatus(1);
  EXPECT_EQ(h.Run({"stage", "2", "--startup"}).status, 1);
  EXPECT_EQ(instrument.ActiveStage(), 2);
  EXPECT_EQ(instrument.StartupStage(), 0);
}

TEST(CliCommands, NothingIsWrittenToAnInstrumentWhoseConfigurationIsUnreadable) {
  CliHarness h;
  SimInstrument& instrument = h.AddSteady();
  instrument.SetNoAnswer(true);
  EXPECT_EQ(h.Run({"stage", "2"}).status, 1);
  EXPECT_TRUE(instrument.WrittenTo(SimInterface::kMeasurement).empty());
}

// An exchange that could not be written because the instrument's lock could not be had
// says so, with the lock's own reason (the file lock names its file or the folder in the
// way: InstrumentLockTest, and ProgramTest on lr51-sim), not as an instrument that did not
// answer; and it writes nothing.
TEST(CliCommands, ALockThatCannotBeHadIsNamedAsTheReason) {
  CliHarness h;
  SimInstrument& instrument = h.AddSteady();
  {
    const auto other = h.platform.ExchangeLockOf(u"0001A2B3")->Take(0ms);
    ASSERT_TRUE(other);
    const CliResult stage = h.Run({"stage", "2"});
    EXPECT_EQ(stage.status, 1);
    EXPECT_EQ(stage.err,
              "lr51: the instrument's lock cannot be had, so nothing was asked of it: another "
              "program holds the in-process instrument's lock; nothing was set\n");
    const CliResult info = h.Run({"info"});
    EXPECT_EQ(info.status, 1);
    EXPECT_EQ(info.err,
              "lr51: the instrument's lock cannot be had, so nothing was asked of it: another "
              "program holds the in-process instrument's lock\n");
  }
  EXPECT_TRUE(instrument.WrittenTo(SimInterface::kMeasurement).empty());
  EXPECT_TRUE(instrument.WrittenTo(SimInterface::kParameter).empty());
  // Let go, the same command goes through.
  EXPECT_EQ(h.Run({"info"}).status, 0);
}

}  // namespace
}  // namespace lr51::cli
