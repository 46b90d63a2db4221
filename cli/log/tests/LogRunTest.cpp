// lr51 log and its runs: each limit, Ctrl-C, an unplugged instrument, the output file
// and its refusals. Every reading the instrument handed out is a line of the output.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "cli/shared/OutputFile.h"
#include "cli/testing/CliHarness.h"

namespace lr51::cli {
namespace {

using namespace std::chrono_literals;

constexpr char kHeader[] = "utc_time,elapsed_s,index,stage,value,saturated";

// Checks the CSV of a run: the header, then whole lines of five fields with indices
// counting from 0, times that never go back, and the stage and value expected.
void ExpectRun(const std::string& csv, std::uint64_t readings, const std::string& stage,
               const std::string& value) {
  bool whole = false;
  const auto lines = CsvLines(csv, &whole);
  EXPECT_TRUE(whole) << "the last line is not complete";
  ASSERT_EQ(lines.size(), readings + 1);
  EXPECT_EQ(lines[0], kHeader);
  double lastElapsed = -1;
  std::string lastUtc;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto f = Fields(lines[i]);
    ASSERT_EQ(f.size(), 6u) << lines[i];
    EXPECT_EQ(f[0].size(), 24u) << f[0];  // 2025-03-07T13:05:09.042Z
    EXPECT_EQ(f[0].back(), 'Z');
    EXPECT_GE(f[0], lastUtc);
    const double elapsed = std::stod(f[1]);
    EXPECT_GE(elapsed, lastElapsed);
    EXPECT_EQ(f[2], std::to_string(i - 1));
    EXPECT_EQ(f[3], stage);
    EXPECT_EQ(f[4], value);
    EXPECT_EQ(f[5], value == "65535" ? "1" : "0");
    lastElapsed = elapsed;
    lastUtc = f[0];
  }
}

TEST(LogRun, SamplesGivesExactlyThatManyLines) {
  CliHarness h;
  SimInstrument& instrument = h.AddSteady();
  const CliResult r = h.Run({"log", "--samples", "500"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  ExpectRun(r.out, 500, "0", "20");
  EXPECT_EQ(instrument.Counters().delivered, 500u);
}

TEST(LogRun, TimeEndsBeforeTheLimitWithEveryReadingKept) {
  CliHarness h;
  SimInstrument& instrument = h.AddSteady(u"0001A2B3", SimPacing::kPaced, 2000);
  const CliResult r = h.Run({"log", "--time", "300ms"});
  instrument.SetPacing(SimPacing::kOnDemand);
  EXPECT_EQ(r.status, 0) << r.err;
  const auto lines = CsvLines(r.out);
  ASSERT_GT(lines.size(), 1u);
  ExpectRun(r.out, lines.size() - 1, "0", "20");
  // 300 ms at 2000 a second: the readings the instrument made in it, though a loaded
  // machine may hand the last of them over after the 300 ms.
  EXPECT_NEAR(static_cast<double>(lines.size() - 1), 600.0, 1.0);
  // Every reading is a line, but the one whose read was waiting when the time ran out.
  const std::uint64_t delivered = ReadByTheRun(instrument);
  EXPECT_GE(delivered, lines.size() - 1);
  EXPECT_LE(delivered, lines.size());
}

TEST(LogRun, StageSwitchesFirstAndTheRunStartsAtTheNewStage) {
  CliHarness h;
  SimInstrument& instrument = h.AddSteady(u"0001A2B3", SimPacing::kPaced, 2000);
  const CliResult r = h.Run({"log", "--samples", "300", "--stage", "3"});
  instrument.SetPacing(SimPacing::kOnDemand);
  EXPECT_EQ(r.status, 0) << r.err;
  ExpectRun(r.out, 300, "3", "20000");
  EXPECT_EQ(instrument.WrittenTo(SimInterface::kMeasurement),
            (std::vector<std::vector<std::uint8_t>>{{0x00, 0x03}}));
}

struct StopRow {
  std::vector<std::string> args;
  int status;
  std::string message;  // before the count of readings
};

TEST(LogRun, CtrlCEndsTheRunAfterACompleteLastLine) {
  const StopRow rows[] = {
      {{"log", "--continuous"}, 0, ""},
      {{"log", "--samples", "100000000"}, 130, "lr51: interrupted after "},
      {{"log", "--time", "1h"}, 130, "lr51: interrupted after "},
  };
  for (const StopRow& row : rows) {
    CliHarness h;
    SimInstrument& instrument = h.AddSteady(u"0001A2B3", SimPacing::kPaced, 4000);
    std::thread ctrlC = After(instrument, 400, [&h] { h.stop = true; });
    const CliResult r = h.Run(row.args);
    ctrlC.join();
    instrument.SetPacing(SimPacing::kOnDemand);
    EXPECT_EQ(r.status, row.status) << row.args[1];
    EXPECT_GE(instrument.Counters().delivered, 400u);  // Ctrl-C came that late
    const std::uint64_t delivered = ReadByTheRun(instrument);
    ExpectRun(r.out, delivered, "0", "20");
    EXPECT_EQ(r.err.rfind(row.message, 0), 0u) << r.err;
    if (!row.message.empty()) {
      EXPECT_NE(r.err.find(std::to_string(delivered) + " readings"), std::string::npos) << r.err;
    }
  }
}

// Regression: a run that lost reports on their way (the bus service held up by a burst of
// connections) ended with status 0 and nothing said; the log's index ran on as if none
// was missing. Every kind of run says how many were lost and ends with status 1.
TEST(LogRun, ReportsLostOnTheirWayAreToldAndFailTheRun) {
  const std::string told =
      "lr51: 37 reports were dropped on the way from the instrument during the run (the queue "
      "for lr51 was full): the run does not hold every reading\n";
  const struct {
    std::vector<std::string> args;
    std::string err;
    std::function<void(const std::string& out)> check;
  } rows[] = {
      {{"log", "--samples", "90"},
       told,
       [](const std::string& out) { EXPECT_EQ(CsvLines(out).size(), 91u); }},
      {{"log", "--samples", "90", "--every", "1h"},
       told,
       [](const std::string& out) {
         const auto lines = CsvLines(out);
         ASSERT_EQ(lines.size(), 2u) << out;
         EXPECT_EQ(Fields(lines[1]).back(), "37") << lines[1];
       }},
      {{"stats", "--samples", "90", "--json"},
       told,
       [](const std::string& out) {
         ASSERT_TRUE(nlohmann::json::accept(out)) << out;
         EXPECT_EQ(nlohmann::json::parse(out)["droppedReports"], 37) << out;
       }},
  };
  for (const auto& row : rows) {
    CliHarness h;
    SimInstrument& instrument = h.AddSteady(u"0001A2B3", SimPacing::kOnDemand);
    std::thread lose = LoseReportsWhenTheRunWaits(instrument, 100, 30);
    const CliResult r = h.Run(row.args);
    lose.join();
    EXPECT_EQ(r.status, 1) << row.args[0];
    EXPECT_EQ(r.err, row.err) << row.args[0];
    row.check(r.out);
  }
}

TEST(LogRun, UnpluggedInstrumentEndsTheRunWithEveryReadingKept) {
  TempFolder folder;
  for (const bool toFile : {false, true}) {
    CliHarness h;
    SimInstrument& instrument = h.AddSteady(u"0001A2B3", SimPacing::kPaced, 4000);
    std::thread unplug = After(instrument, 300, [&] { h.platform.Unplug(instrument); });
    const std::string path = folder / (toFile ? "unplug.csv" : "unused.csv");
    std::vector<std::string> args = {"log", "--continuous"};
    if (toFile) args.insert(args.end(), {"-o", path});
    const CliResult r = h.Run(args);
    unplug.join();
    instrument.SetPacing(SimPacing::kOnDemand);
    EXPECT_EQ(r.status, 1);
    const std::uint64_t delivered = ReadByTheRun(instrument);
    ExpectRun(toFile ? ReadFile(path) : r.out, delivered, "0", "20");
    EXPECT_EQ(r.err, "lr51: the instrument went away after " + std::to_string(delivered) +
                         " readings" + (toFile ? " (kept in " + path + ")" : "") + "\n");
  }
}

TEST(LogRun, OutputFileHoldsTheRunAndStandardOutputNothing) {
  TempFolder folder;
  CliHarness h;
  h.AddSteady();
  const CliResult r = h.Run({"log", "--samples", "20", "-o", folder / "run.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  ExpectRun(ReadFile(folder / "run.csv"), 20, "0", "20");
}

// Bad files are refused before the instrument is touched, and leave nothing behind.
TEST(LogRun, ExistingFileOrUnwritablePathIsRefusedAndNothingIsWritten) {
  TempFolder folder;
  WriteFile(folder / "taken.csv", "keep me\n");
  std::filesystem::create_directory(folder / "folder.csv");
  ASSERT_EQ(mkfifo((folder / "fifo.csv").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string err;
  };
  const Case cases[] = {
      {folder / "taken.csv", "lr51: cannot create " + (folder / "taken.csv") + ": File exists\n"},
      // Named as what they are: "File exists" said nothing of a folder or a FIFO.
      {folder / "folder.csv",
       "lr51: cannot create " + (folder / "folder.csv") + ": a folder of that name is there\n"},
      {folder / "fifo.csv", "lr51: cannot create " + (folder / "fifo.csv") +
                                ": a FIFO (named pipe) of that name is there\n"},
      {folder / "missing/run.csv",
       "lr51: cannot create " + (folder / "missing/run.csv") + ": No such file or directory\n"},
  };
  for (const Case& c : cases) {
    CliHarness h;
    SimInstrument& instrument = h.AddSteady();
    const CliResult r = h.Run({"log", "--samples", "5", "--stage", "2", "-o", c.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(instrument.WrittenTo(SimInterface::kMeasurement).empty());
  }
  EXPECT_EQ(ReadFile(folder / "taken.csv"), "keep me\n");
  EXPECT_EQ(folder.Entries().size(), 3u);
  // A run that cannot start makes no file.
  CliHarness empty;
  EXPECT_EQ(empty.Run({"log", "--samples", "5", "-o", folder / "never.csv"}).status, 1);
  CliHarness silent;
  silent.AddSteady().SetNoAnswer(true);
  const CliResult r = silent.Run({"log", "--samples", "5", "-o", folder / "never.csv"});
  EXPECT_EQ(r.status, 1);
  // Regression: the message said the readings were "kept in" the file it had removed.
  EXPECT_EQ(r.err, "lr51: the instrument sent no reading for 1 s; stopped after 0 readings\n");
  EXPECT_EQ(folder.Entries().size(), 3u);
}

TEST(LogRun, RefusedWriteEndsTheRunWithWholeLinesOnly) {
  CliHarness h;
  h.AddSteady(u"0001A2B3", SimPacing::kPaced, 4000);
  h.out.FailAfter(2000);
  const CliResult r = h.Run({"log", "--continuous"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.err.rfind("lr51: cannot write to standard output: No space left on device; stopped after ",
                  0),
      0u)
      << r.err;
  bool whole = false;
  const auto lines = CsvLines(r.out, &whole);
  EXPECT_TRUE(whole);
  EXPECT_EQ(lines[0], kHeader);
}

// Nothing waits in the program on its way into the file: whenever lr51 is in the read of
// its next report, the file holds a line for every report read before, so a kill at any
// moment loses at most the line being written. (Through a writer thread that wrote every
// 50 ms, a kill lost up to 400 lines at 8000 reports a second.)
TEST(LogRun, EveryReadingIsInTheFileBeforeTheNextReadBegins) {
  TempFolder folder;
  CliHarness h;
  SimInstrument& instrument = h.AddSteady(u"0001A2B3", SimPacing::kOnDemand);
  const std::string path = folder / "direct.csv";
  CliResult r;
  std::thread run([&] { r = h.Run({"log", "--continuous", "-o", path}); });
  const auto reading = [&](std::uint64_t delivered) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (instrument.Counters().delivered == delivered && instrument.ReadsInFlight() == 1) {
        return true;
      }
      std::this_thread::sleep_for(100us);
    }
    return false;
  };
  bool inRead = reading(0);
  std::uint64_t behind = 0;  // the first reading whose line was not in the file in time
  for (std::uint64_t k = 1; inRead && behind == 0 && k <= 200; ++k) {
    instrument.Emit(1);
    inRead = reading(k);
    if (inRead && CsvLines(ReadFile(path)).size() != k + 1) behind = k;
  }
  h.stop = true;
  run.join();
  EXPECT_TRUE(inRead) << "lr51 did not go on reading";
  EXPECT_EQ(behind, 0u) << "the line of reading " << behind << " waited in the program";
  EXPECT_EQ(r.status, 0) << r.err;
  ExpectRun(ReadFile(path), 200, "0", "20");
}

// The file class cuts a write the system takes only in part back to the last whole text:
// a file size limit makes the system take part of it and refuse the rest.
TEST(LogRun, NewFileCutsAPartWriteBackToTheLastWholeLine) {
  TempFolder folder;
  std::string error;
  auto file = NewFile::Create(folder / "part.csv", error);
  ASSERT_TRUE(file) << error;
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string line(59, 'x');
  const bool first = file->Write(line + "\n");
  const bool second = file->Write(line + "\n");  // 40 bytes fit, then the limit
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(file->ErrorText(), "File too large");
  EXPECT_TRUE(file->Write("end\n"));  // the file goes on after the whole text
  EXPECT_TRUE(file->Close());
  EXPECT_EQ(ReadFile(folder / "part.csv"), line + "\nend\n");
}

}  // namespace
}  // namespace lr51::cli
