// The lr51 program against lr51-sim, as a script would use it: command lines with their
// output and exit status, and runs whose line count is checked against what the service
// says it sent. Both programs find each other through the runtime folder of the test.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <thread>

#include "cli/tests/ProgramFixture.h"
#include "devicelib/SettlingReads.h"
#include "devicelib/system/InstrumentLock.h"

namespace lr51::cli {
namespace {

// The service counts every report lr51 read on its interface, also those it dropped when
// the run began, as waiting since before it: those are taken by reads that do not wait,
// and every other report read is a reading of the run. (How many the drop takes depends
// on the machine: one queue, and on a loaded machine those the service makes while it
// answers the drop's questions.)
void ExpectEveryReportOfTheRunKept(std::uint64_t readings, const Reads& reads) {
  EXPECT_EQ(reads.read - reads.withoutWaiting, readings)
      << reads.path << ": " << reads.read << " read, " << reads.withoutWaiting
      << " of them without waiting";
}

// Output checked by its beginning and, for CSV, by the count and the shape of its lines
// (std::regex recurses per character, so it is given single lines only), which end in a
// line feed, or in CR LF with --crlf.
struct Row {
  std::vector<std::string> args;
  int status;
  std::string outBegins;
  std::string outEnds;
  std::size_t csvRows;      // data lines after the header, when the output is CSV
  std::string csvRowShape;  // a regular expression each data line matches
  std::string err;
};

TEST_F(ProgramTest, CommandLinesWithTheirOutputAndStatus) {
  StartSim();
  const std::string utc = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)";
  const Row rows[] = {
      {{"--help"}, 0, "Usage: lr51 COMMAND [OPTIONS]\n", "\"lr51: \".\n", 0, "", ""},
      {{"log", "--help"},
       0,
       "Usage: lr51 log (--samples N | --time T | --continuous)",
       "",
       0,
       "",
       ""},
      {{"list"},
       0,
       "FFFF0001  firmware 0102  simulated (lr51-sim)\n",
       "FFFF0001  firmware 0102  simulated (lr51-sim)\n",
       0,
       "",
       ""},
      {{"info", "--json"},
       0,
       "{\n  \"serialNumber\": \"FFFF0001\",\n  \"firmwareVersion\": \"0102\",\n",
       "  \"actual\": {\n    \"code\": 4,\n    \"exponent\": 3,\n    \"factor\": \"10^3\",\n    "
       "\"stage\": 0\n  },\n  \"simulated\": true\n}\n",
       0,
       "",
       ""},
      {{"info"},
       0,
       "Lumenrider51-USB\n  Hardware\n    Serialnumber: FFFF0001\n",
       "    Actual: 10^3\n(a simulated instrument, served by lr51-sim)\n",
       0,
       "",
       ""},
      {{"log", "--samples", "1000"},
       0,
       "utc_time,elapsed_s,index,stage,value,saturated\n",
       "",
       1000,
       utc + R"(,\d+\.\d{6},\d+,0,20,0)",
       ""},
      {{"stats", "--samples", "100", "--stage", "1"},
       0,
       "stage,count,min,max,mean,stddev,peak_to_peak,saturated\n",
       "",
       1,
       R"(1,100,\d+,\d+,\d+\.\d{3},\d+\.\d{3},\d+,0)",
       ""},
      {{"stage", "7"}, 2, "", "", 0, "", "lr51: the stage is a number from 0 to 5, not '7'\n"},
      {{"log", "--samples", "ten"},
       2,
       "",
       "",
       0,
       "",
       "lr51: --samples takes a whole number of readings from 1 to 10^15, not 'ten'\n"},
      {{"calibrate"}, 2, "", "", 0, "", "lr51: unknown command 'calibrate' (see lr51 --help)\n"},
      // The instrument stays at stage 1 from here on.
      {{"log", "--samples", "50", "--crlf"},
       0,
       "utc_time,elapsed_s,index,stage,value,saturated\r\n",
       "",
       50,
       utc + R"(,\d+\.\d{6},\d+,1,\d+,0)",
       ""},
      {{"--serial", "ffff0001", "stats", "--samples", "10", "--crlf"},
       0,
       "stage,count,min,max,mean,stddev,peak_to_peak,saturated\r\n",
       "",
       1,
       R"(1,10,\d+,\d+,\d+\.\d{3},\d+\.\d{3},\d+,0)",
       ""},
      {{"log", "--samples", "5", "-o", "-"},
       0,
       "utc_time,",
       "",
       5,
       utc + R"(,\d+\.\d{6},\d+,1,\d+,0)",
       ""},
      {{"list", "--json"},
       0,
       "{\n  \"instruments\": [\n    {\n      \"serialNumber\": \"FFFF0001\",\n",
       "\"simulated\": true\n    }\n  ],\n  \"inaccessibleNodes\": [],\n  \"virtualBusProblem\": "
       "null\n}\n",
       0,
       "",
       ""},
      {{"convert", "--serial", "ffff0001", "run.csv"},
       2,
       "",
       "",
       0,
       "",
       "lr51: unknown option '--serial' for convert (see lr51 convert --help)\n"},
  };
  for (const Row& row : rows) {
    const std::string name = row.args[0] + (row.args.size() > 1 ? " " + row.args[1] : "");
    const CliResult r = Lr51(row.args);
    EXPECT_EQ(r.status, row.status) << name << ": " << r.err;
    EXPECT_EQ(r.out.rfind(row.outBegins, 0), 0u) << name << ":\n" << r.out.substr(0, 400);
    EXPECT_TRUE(r.out.size() >= row.outEnds.size() &&
                r.out.compare(r.out.size() - row.outEnds.size(), row.outEnds.size(), row.outEnds) ==
                    0)
        << name << ":\n"
        << r.out.substr(r.out.size() > 400 ? r.out.size() - 400 : 0);
    if (row.csvRows > 0) {
      bool whole = false;
      const bool crlf = std::find(row.args.begin(), row.args.end(), "--crlf") != row.args.end();
      const auto lines = CsvLines(r.out, &whole, crlf ? "\r\n" : "\n");
      EXPECT_TRUE(whole) << name;
      ASSERT_EQ(lines.size(), row.csvRows + 1) << name;
      const std::regex shape(row.csvRowShape);
      for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], shape)) << name << ": " << lines[i];
      }
    }
    EXPECT_EQ(r.err, row.err) << name;
  }
}

TEST_F(ProgramTest, LogWritesEveryReportTheServiceSent) {
  StartSim({"--rate", "4000"});
  const CliResult r = Lr51({"log", "--samples", "2000", "-o", folder_ / "run.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(CsvLines(ReadFile(folder_ / "run.csv")).size(), 2001u);
  ExpectEveryReportOfTheRunKept(2000, StopSimAndCountRead());
}

// Regression: lr51-sim sent a reader the reports of 2 ms together, so at 1000/s the
// readings came in pairs with the same time stamp, and a run of 2 s at 8000/s held 15 994
// to 16 015 readings. Each report is sent as it is made: the readings are a report period
// apart (but where a loaded machine held the reader up), and a run of T holds T x R. (A
// run in which the machine was so loaded that reports were lost says so and cannot hold
// them all: it is run again, three times at most.)
TEST_F(ProgramTest, ReadingsFollowTheReportPeriodAndARunOfTHoldsTTimesR) {
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LR51_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(LR51_THREAD_SANITIZER)
  GTEST_SKIP() << "ThreadSanitizer makes every read several times slower: when readings "
                  "arrive is checked in the build without it";
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LR51_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(LR51_ADDRESS_SANITIZER)
  // Beside the other tests on two cores, a reader slowed by AddressSanitizer falls behind
  // at 8000/s and reads what waits for it back to back; the lower rates show the period.
  constexpr int kFastestRate = 3000;
#else
  constexpr int kFastestRate = 8000;
#endif
  const struct {
    int rate;
    std::string time;
    long readings;
  } rows[] = {{1000, "2s", 2000}, {3000, "1s", 3000}, {8000, "2s", 16000}};
  for (const auto& row : rows) {
    if (row.rate > kFastestRate) continue;
    SCOPED_TRACE(row.rate);
    StartSim({"--rate", std::to_string(row.rate)});
    std::vector<std::string> lines;
    CliResult r;
    for (int attempt = 0; attempt < 3; ++attempt) {
      const std::string path = folder_ / ("run" + std::to_string(attempt) + ".csv");
      r = Lr51({"log", "--time", row.time, "-o", path});
      lines = CsvLines(ReadFile(path));
      std::filesystem::remove(path);
      if (r.err.find("dropped") == std::string::npos) break;
    }
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_GT(lines.size(), 2u);
    EXPECT_NEAR(static_cast<long>(lines.size() - 1), row.readings, 1);
    std::vector<double> intervals;
    for (std::size_t i = 2; i < lines.size(); ++i) {
      intervals.push_back(std::stod(Fields(lines[i])[1]) - std::stod(Fields(lines[i - 1])[1]));
    }
    const double period = 1.0 / row.rate;
    const auto close =
        std::count_if(intervals.begin(), intervals.end(), [&](double d) { return d < period / 2; });
    // Sent together, a half (at 1000/s) to all but one in 16 (at 8000/s) would be.
    EXPECT_LT(static_cast<double>(close), 0.25 * static_cast<double>(intervals.size()))
        << "readings less than half a period apart";
    std::nth_element(intervals.begin(), intervals.begin() + intervals.size() / 2, intervals.end());
    EXPECT_NEAR(intervals[intervals.size() / 2], period, 0.1 * period) << "the middle interval";
    StopSimAndCountReads();
  }
}

// "lr51 log --continuous | head -1": once the reader of standard output has what it
// wanted and goes away, lr51 ends as the tools of coreutils do, quietly and with status 0.
TEST_F(ProgramTest, AReaderThatGoesAwayEndsTheCommandQuietly) {
  StartSim({"--rate", "4000"});
  std::string log = "2\r\n";
  for (int i = 0; i < 200'000; ++i) log += "14:05:09.042;1234\r\n";
  std::u16string wide(log.begin(), log.end());
  WriteFile(folder_ / "big.csv",
            std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2));
  const std::vector<std::string> lines[] = {
      {"log", "--continuous"},
      {"log", "--samples", "1000000"},
      {"convert", folder_ / "big.csv"},
  };
  for (std::vector<std::string> args : lines) {
    const std::string name = args[0] + " " + args[1];
    args.insert(args.begin(), LR51_PROGRAM);
    int readFd = -1;
    Process p = StartIntoPipe(args, readFd, folder_ / "pipe.err");
    char c = 0;
    while (read(readFd, &c, 1) == 1 && c != '\n') {
    }
    EXPECT_EQ(c, '\n') << name;
    close(readFd);
    EXPECT_EQ(Wait(p), 0) << name;
    EXPECT_EQ(ReadFile(folder_ / "pipe.err"), "") << name;
  }
}

// Ctrl-C ends a continuous run as asked; an unplugged instrument ends it as a failure.
// Either way the file ends with a whole line and holds every report sent.
TEST_F(ProgramTest, CtrlCAndUnplugEndTheRunWithEveryReadingKept) {
  for (const bool unplug : {false, true}) {
    StartSim({"--rate", "4000"});
    const std::string path = folder_ / (unplug ? "unplug.csv" : "ctrl-c.csv");
    Process run = StartLr51({"log", "--continuous", "-o", path});
    ASSERT_TRUE(WaitFor([&] { return CsvLines(ReadFile(path)).size() > 500; }));
    if (unplug) {
      EXPECT_EQ(Lr51({"--version"}).status, 0);
      Process control =
          Start({LR51_SIM_PROGRAM, "--unplug", "0"}, folder_ / "c.out", folder_ / "c.err");
      EXPECT_EQ(Wait(control), 0) << ReadFile(folder_ / "c.err");
    } else {
      kill(run.pid, SIGINT);
    }
    const int status = Wait(run);
    const std::string err = ReadFile(run.errPath);
    bool whole = false;
    const auto lines = CsvLines(ReadFile(path), &whole);
    EXPECT_TRUE(whole);
    const std::uint64_t readings = lines.size() - 1;
    ExpectEveryReportOfTheRunKept(readings, StopSimAndCountRead());
    if (unplug) {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(err, "lr51: the instrument went away after " + std::to_string(readings) +
                         " readings (kept in " + path + ")\n");
    } else {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(err, "");
    }
  }
}

// With --reconnect the run waits through an unplug and goes on after the plug into the
// same file: one row carries the gap, and every report lr51 read of the instrument that
// came back is a row but the settling ones.
TEST_F(ProgramTest, ReconnectWritesRowsAfterThePlug) {
  StartSim({"--rate", "4000"});
  const std::string path = folder_ / "night.csv";
  Process run = StartLr51({"log", "--continuous", "--reconnect", "-o", path});
  ASSERT_TRUE(WaitFor([&] { return CsvLines(ReadFile(path)).size() > 500; }));
  const auto control = [&](const char* what) {
    Process c = Start({LR51_SIM_PROGRAM, what, "0"}, folder_ / "c.out", folder_ / "c.err");
    EXPECT_EQ(Wait(c), 0) << ReadFile(folder_ / "c.err");
  };
  control("--unplug");
  const std::size_t before = CsvLines(ReadFile(path)).size();
  control("--plug");
  ASSERT_TRUE(WaitFor([&] { return CsvLines(ReadFile(path)).size() > before + 1000; }));
  kill(run.pid, SIGINT);
  EXPECT_EQ(Wait(run), 0);
  EXPECT_TRUE(std::regex_match(
      ReadFile(run.errPath), std::regex(R"(lr51: the instrument was away for \d+\.\d{3} s; going on
)"))) << ReadFile(run.errPath);
  bool whole = false;
  const auto lines = CsvLines(ReadFile(path), &whole);
  EXPECT_TRUE(whole);
  EXPECT_EQ(lines[0], "utc_time,elapsed_s,index,stage,value,saturated,gap_s");
  std::size_t gapRow = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto f = Fields(lines[i]);
    ASSERT_EQ(f.size(), 7u) << lines[i];
    if (!f[6].empty()) {
      EXPECT_EQ(gapRow, 0u) << "a second gap: " << lines[i];
      gapRow = i;
      // At least the 200 settling reports at 4000 a second.
      EXPECT_GE(std::stod(f[6]), 0.05) << lines[i];
    }
  }
  ASSERT_GE(gapRow, before - 1);
  // The service's figures of each measurement interface lr51 read from, in the order it
  // opened them.
  std::vector<Reads> read;
  for (const Reads& r : StopSimAndCountReads()) {
    if (r.path.ends_with("MI_00") && r.read > 0) read.push_back(r);
  }
  ASSERT_EQ(read.size(), 2u);
  ExpectEveryReportOfTheRunKept(gapRow - 1, read[0]);
  EXPECT_EQ(read[1].read, lines.size() - gapRow + kSettlingReports);
}

// "lr51 plot" of a log gives a PNG, drawn without a display.
TEST_F(ProgramTest, PlotOfALogGivesAPicture) {
  StartSim({"--rate", "4000"});
  const CliResult log = Lr51({"log", "--samples", "2000", "-o", folder_ / "run.csv"});
  ASSERT_EQ(log.status, 0) << log.err;
  unsetenv("DISPLAY");
  for (const char* name : {"run.png", "run.svg"}) {
    const CliResult r = Lr51({"plot", folder_ / "run.csv", "-o", folder_ / name});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << name;
    const std::string picture = ReadFile(folder_ / name);
    EXPECT_EQ(picture.substr(0, std::string(name).ends_with("png") ? 8 : 5),
              std::string(name).ends_with("png") ? "\x89PNG\r\n\x1a\n" : "<?xml")
        << name;
  }
  // Never over a file.
  const CliResult again = Lr51({"plot", folder_ / "run.csv", "-o", folder_ / "run.png"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "lr51: cannot create " + (folder_ / "run.png") + ": File exists\n");
}

// Standard input is checked whole before a byte goes to standard output, in a spool the
// size of a file, not in memory: 76 MB of a log took more than 100 MB of memory, and a
// longer one all there was.
TEST_F(ProgramTest, ConvertOfStandardInputTakesLittleMemoryWhateverItsLength) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define LR51_SHADOW_MEMORY 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(LR51_SHADOW_MEMORY)
  GTEST_SKIP() << "a sanitizer's shadow memory does not fit a limit of the address space";
#else
  const std::string log = folder_ / "long.csv";
  {
    std::string text;
    for (const char c : std::string("3\r\n")) text += {c, '\0'};
    const std::string line = "14:05:09.042;1234\r\n";
    std::string wide;
    for (const char c : line) wide += {c, '\0'};
    std::ofstream out(log, std::ios::binary);
    out << text;
    for (int i = 0; i < 2000000; ++i) out << wide;
  }
  // The limit fits lr51 and a few pieces of the file, not half of it.
  Process p =
      Start({"/bin/sh", "-c", "exec /usr/bin/prlimit --as=48000000 \"$0\" convert - < \"$1\"",
             LR51_PROGRAM, log},
            folder_ / "long-utf8.csv", folder_ / "convert.err");
  EXPECT_EQ(Wait(p), 0) << ReadFile(p.errPath);
  EXPECT_EQ(std::filesystem::file_size(p.outPath), 2u + 2000000u * 18u);
#endif
}

// A write the system refuses ends the run with one line on standard error, never a signal,
// and the file cut back to its last whole line; the line says what the file holds. Under a
// file-size limit, and on a full file system: a small one of the test's own, mounted in a
// mount namespace where the system lets a test make one.
TEST_F(ProgramTest, ARefusedWriteEndsTheRunAndTheMessageSaysWhatTheFileHolds) {
  StartSim({"--rate", "4000"});
  const std::string mount = folder_ / "small";
  std::filesystem::create_directory(mount);
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string path;  // the file as lr51 names it
    std::string kept;  // where it is after the run
    const char* reason;
    std::vector<std::string> probe;  // must succeed, or the machine lacks what the row needs
  };
  const Row rows[] = {
      {"size limit",
       {"/usr/bin/prlimit", "--fsize=65536", LR51_PROGRAM, "log", "--continuous", "-o",
        folder_ / "limited.csv"},
       folder_ / "limited.csv",
       folder_ / "limited.csv",
       "File too large",
       {}},
      {"full disk",
       {"/usr/bin/unshare", "-rm", "/bin/sh", "-c",
        "mount -t tmpfs -o size=64k lr51-full \"$1\" || exit 77; \"$2\" log --continuous -o "
        "\"$1/full.csv\"; status=$?; cp \"$1/full.csv\" \"$3\"; exit $status",
        "sh", mount, LR51_PROGRAM, folder_ / "full.csv"},
       mount + "/full.csv",
       folder_ / "full.csv",
       "No space left on device",
       // A container, a chroot, a hardened kernel or its settings may refuse this user
       // the namespaces ("unshare failed: Operation not permitted").
       {"/usr/bin/unshare", "-rm", "/bin/true"}},
  };
  // What this machine could not give a row: the rows it could give still run and count.
  std::string skipped;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (::access(row.args[0].c_str(), X_OK) != 0) {
      skipped += std::string(row.name) + ": no " + row.args[0] + "; ";
      continue;
    }
    if (!row.probe.empty()) {
      Process probe = Start(row.probe, folder_ / "probe.out", folder_ / "probe.err");
      if (const int status = Wait(probe); status != 0) {
        std::string err = ReadFile(probe.errPath);
        while (!err.empty() && err.back() == '\n') err.pop_back();
        skipped += std::string(row.name) + ": the system refuses a user and mount namespace (" +
                   err + ", status " + std::to_string(status) + "); ";
        continue;
      }
    }
    Process run = Start(row.args, folder_ / "run.out", folder_ / "run.err");
    const int status = Wait(run);
    const std::string err = ReadFile(run.errPath);
    if (status == 77) {
      skipped += std::string(row.name) + ": no file system of its own here: " + err + "; ";
      continue;
    }
    EXPECT_EQ(status, 1) << err;
    const std::string text = ReadFile(row.kept);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "the file ends inside a line";
    EXPECT_LE(text.size(), 65536u);
    EXPECT_GT(text.size(), 65536u - 100) << "less than what fitted";
    const std::uint64_t lines = CsvLines(text).size() - 1;
    // The reading whose line did not fit is the one after the last in the file.
    EXPECT_EQ(err, "lr51: cannot write " + row.path + ": " + row.reason + "; stopped after " +
                       std::to_string(lines + 1) + " readings (" + std::to_string(lines) +
                       " of them in " + row.path + ")\n");
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// Two programs on one instrument: every open parameter interface receives every answer.
// A stage stored as start-up stage on an instrument that refuses it must fail every
// time, also while another program reads the configuration beside it; a success is the
// other's answer read as one's own, a serial number of 00000000 the reverse.
TEST_F(ProgramTest, ExchangesOfTwoProgramsNeverCross) {
  StartSim({"--refuse-startup"});
  std::atomic<bool> done{false};
  int infos = 0, crossedInfos = 0;
  std::thread beside([&] {
    while (!done) {
      Process info =
          Start({LR51_PROGRAM, "info", "--json"}, folder_ / "info.out", folder_ / "info.err");
      Wait(info);
      ++infos;
      if (ReadFile(info.outPath).find("\"serialNumber\": \"FFFF0001\"") == std::string::npos)
        ++crossedInfos;
    }
  });
  constexpr int kRuns = 200;
  int accepted = 0, otherFailures = 0;
  for (int i = 0; i < kRuns; ++i) {
    const CliResult r = Lr51({"stage", "3", "--startup"});
    if (r.status == 0) {
      ++accepted;
    } else if (r.err != "lr51: Error: Can not set amplification as startup value\n") {
      ++otherFailures;
      ADD_FAILURE() << r.err;
    }
  }
  done = true;
  beside.join();
  EXPECT_EQ(accepted, 0) << "refusals reported as accepted, of " << kRuns;
  EXPECT_EQ(otherFailures, 0);
  EXPECT_GT(infos, 0);
  EXPECT_EQ(crossedInfos, 0) << "of " << infos << " infos";
}

// lr51-sim's instrument is locked as a real one is, across processes: while another
// program (this test) holds its file lock, lr51 asks the instrument nothing and names the
// file as the reason.
TEST_F(ProgramTest, AnotherProgramsLockIsNamedAsTheReason) {
  StartSim();
  {
    const InstrumentLock other = InstrumentLock::Take(u"FFFF0001", 0ms);
    ASSERT_TRUE(other.Held());
    const CliResult r = Lr51({"stage", "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "lr51: the instrument's lock cannot be had, so nothing was asked of it: another "
              "program holds " +
                  InstrumentLockPath(u"FFFF0001") + "; nothing was set\n");
  }
  const CliResult info = Lr51({"info", "--json"});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("\"stage\": 0\n"), std::string::npos) << info.out;
}

}  // namespace
}  // namespace lr51::cli
