// The command line: what each command accepts, and a clear refusal of what it does not,
// before any instrument or file is touched.

#include <gtest/gtest.h>

#include "cli/CliArgs.h"
#include "cli/OptionValues.h"
#include "cli/shared/PlotRequest.h"

namespace lr51::cli {
namespace {

using std::chrono::microseconds;

struct Accepted {
  std::vector<std::string> args;
  CommandKind kind;
  LimitKind limit;
  std::uint64_t samples;
  microseconds time;
  int stage;
  std::string output;
};

TEST(CliArgs, AcceptsEachCommandWithItsOptions) {
  const Accepted rows[] = {
      {{"list"}, CommandKind::kList, LimitKind::kNone, 0, {}, -1, ""},
      {{"stage", "3"}, CommandKind::kStage, LimitKind::kNone, 0, {}, 3, ""},
      {{"log", "--samples", "1000"}, CommandKind::kLog, LimitKind::kSamples, 1000, {}, -1, ""},
      {{"log", "--samples=5", "-o", "a.csv"},
       CommandKind::kLog,
       LimitKind::kSamples,
       5,
       {},
       -1,
       "a.csv"},
      {{"log", "--time", "30"},
       CommandKind::kLog,
       LimitKind::kTime,
       0,
       microseconds(30'000'000),
       -1,
       ""},
      {{"log", "--time=1.5s", "--stage", "2", "-ob.csv"},
       CommandKind::kLog,
       LimitKind::kTime,
       0,
       microseconds(1'500'000),
       2,
       "b.csv"},
      {{"log", "--continuous", "--output", "c.csv"},
       CommandKind::kLog,
       LimitKind::kContinuous,
       0,
       {},
       -1,
       "c.csv"},
      {{"stats", "--time", "250ms", "--stage=5"},
       CommandKind::kStats,
       LimitKind::kTime,
       0,
       microseconds(250'000),
       5,
       ""},
      {{"convert", "run1.csv", "-o", "run1-utf8.csv"},
       CommandKind::kConvert,
       LimitKind::kNone,
       0,
       {},
       -1,
       "run1-utf8.csv"},
  };
  for (const Accepted& row : rows) {
    const ParseOutcome outcome = ParseCommandLine(row.args);
    ASSERT_TRUE(outcome.command) << row.args[0] << ": " << outcome.error;
    const CliCommand& c = *outcome.command;
    EXPECT_EQ(c.kind, row.kind) << row.args[0];
    EXPECT_EQ(c.limit.kind, row.limit) << row.args[0];
    EXPECT_EQ(c.limit.samples, row.samples) << row.args[0];
    EXPECT_EQ(c.limit.time, row.time) << row.args[0];
    EXPECT_EQ(c.stage, row.stage) << row.args[0];
    EXPECT_EQ(c.outputPath, row.output) << row.args[0];
  }
}

TEST(CliArgs, FlagsSerialAndInputFile) {
  const auto info = ParseCommandLine({"info", "--json", "--serial", "0x0001a2b3"});
  ASSERT_TRUE(info.command);
  EXPECT_TRUE(info.command->json);
  EXPECT_EQ(info.command->serial, 0x0001A2B3u);
  const auto stage = ParseCommandLine({"stage", "--startup", "5"});
  ASSERT_TRUE(stage.command);
  EXPECT_TRUE(stage.command->startup);
  EXPECT_EQ(stage.command->stage, 5);
  // "-" is standard output, and as the file to convert standard input.
  const auto dash = ParseCommandLine({"log", "--continuous", "-o", "-"});
  ASSERT_TRUE(dash.command) << dash.error;
  EXPECT_EQ(dash.command->outputPath, "");
  const auto stdinToStdout = ParseCommandLine({"convert", "-", "-o-"});
  ASSERT_TRUE(stdinToStdout.command) << stdinToStdout.error;
  EXPECT_EQ(stdinToStdout.command->inputPath, "-");
  EXPECT_EQ(stdinToStdout.command->outputPath, "");
  // After "--" a file may begin with a dash.
  const auto convert = ParseCommandLine({"convert", "--", "-odd.csv"});
  ASSERT_TRUE(convert.command) << convert.error;
  EXPECT_EQ(convert.command->inputPath, "-odd.csv");
}

// --serial, --help and --version stand before the command or anywhere after it.
TEST(CliArgs, OptionsOfEveryCommandStandBeforeOrAfterIt) {
  const std::vector<std::string> lines[] = {
      {"--serial", "1a2b4", "list"},
      {"list", "--serial", "1a2b4"},
      {"--serial=1a2b4", "info", "--json"},
      {"log", "--samples", "5", "--serial", "1a2b4", "-o", "a.csv"},
      {"stats", "--time", "1", "--serial=1a2b4"},
      {"stage", "2", "--serial", "0x1A2B4"},
  };
  for (const auto& args : lines) {
    const auto outcome = ParseCommandLine(args);
    ASSERT_TRUE(outcome.command) << args[0] << ": " << outcome.error;
    EXPECT_EQ(outcome.command->serial, 0x0001A2B4u) << args[0];
  }
  const auto help = ParseCommandLine({"--help", "log"});
  ASSERT_TRUE(help.command);
  EXPECT_EQ(help.command->kind, CommandKind::kLog);
  EXPECT_TRUE(help.command->help);
  const auto version = ParseCommandLine({"log", "--version"});
  ASSERT_TRUE(version.command);
  EXPECT_EQ(version.command->kind, CommandKind::kVersion);
  // The words after "--" are operands even after an option with its value.
  const auto convert = ParseCommandLine({"convert", "-o", "out.csv", "--", "-odd.csv"});
  ASSERT_TRUE(convert.command) << convert.error;
  EXPECT_EQ(convert.command->inputPath, "-odd.csv");
  EXPECT_EQ(convert.command->outputPath, "out.csv");
}

TEST(CliArgs, HelpForEveryCommandWinsOverMissingOperands) {
  for (const char* name :
       {"list", "info", "stage", "log", "stats", "convert", "dark", "plot", "serve"}) {
    for (const char* help : {"--help", "-h"}) {
      const auto outcome = ParseCommandLine({name, help});
      ASSERT_TRUE(outcome.command) << name << ": " << outcome.error;
      EXPECT_TRUE(outcome.command->help) << name;
    }
    const auto viaHelp = ParseCommandLine({"help", name});
    ASSERT_TRUE(viaHelp.command) << name;
    EXPECT_TRUE(viaHelp.command->help);
    const auto despiteErrors = ParseCommandLine({name, "--samples", "abc", "--bogus", "--help"});
    ASSERT_TRUE(despiteErrors.command) << name << ": " << despiteErrors.error;
    EXPECT_TRUE(despiteErrors.command->help);
  }
  for (const char* top : {"--help", "-h", "help"}) {
    const auto outcome = ParseCommandLine({top});
    ASSERT_TRUE(outcome.command);
    EXPECT_EQ(outcome.command->kind, CommandKind::kTopHelp);
  }
}

// The options of unattended runs, the dark measurement and the plot.
TEST(CliArgs, UnattendedRunsDarkAndPlot) {
  const auto log = ParseCommandLine(
      {"log", "--continuous", "--reconnect", "--every", "1s", "--auto-range", "--dark"});
  ASSERT_TRUE(log.command) << log.error;
  EXPECT_TRUE(log.command->reconnect);
  EXPECT_TRUE(log.command->autoRange);
  EXPECT_TRUE(log.command->dark);
  EXPECT_EQ(log.command->every, microseconds(1'000'000));
  const auto plain = ParseCommandLine({"log", "--samples", "5"});
  ASSERT_TRUE(plain.command);
  EXPECT_FALSE(plain.command->reconnect || plain.command->autoRange || plain.command->dark);
  EXPECT_FALSE(plain.command->every);
  const auto stats = ParseCommandLine({"stats", "--time", "1h", "--reconnect", "--dark"});
  ASSERT_TRUE(stats.command) << stats.error;
  EXPECT_TRUE(stats.command->reconnect);
  EXPECT_TRUE(stats.command->dark);

  // lr51 dark takes 1000 readings a stage unless told.
  const auto dark = ParseCommandLine({"dark", "--yes", "--serial", "1a2b3"});
  ASSERT_TRUE(dark.command) << dark.error;
  EXPECT_EQ(dark.command->kind, CommandKind::kDark);
  EXPECT_TRUE(dark.command->yes);
  EXPECT_EQ(dark.command->limit.kind, LimitKind::kSamples);
  EXPECT_EQ(dark.command->limit.samples, kDefaultDarkSamples);
  const auto fewer = ParseCommandLine({"dark", "--samples", "50"});
  ASSERT_TRUE(fewer.command) << fewer.error;
  EXPECT_EQ(fewer.command->limit.samples, 50u);
  EXPECT_FALSE(fewer.command->yes);

  const auto plot = ParseCommandLine({"plot", "run.csv", "-o", "run.PNG", "--histogram"});
  ASSERT_TRUE(plot.command) << plot.error;
  EXPECT_EQ(plot.command->kind, CommandKind::kPlot);
  EXPECT_EQ(plot.command->inputPath, "run.csv");
  EXPECT_EQ(plot.command->outputPath, "run.PNG");
  EXPECT_TRUE(plot.command->histogram);
  EXPECT_EQ(PictureFormatOf("run.PNG"), PictureFormat::kPng);
  EXPECT_EQ(PictureFormatOf("a/b.svg"), PictureFormat::kSvg);
  EXPECT_EQ(PictureFormatOf(".png"), std::nullopt);
  EXPECT_EQ(PictureFormatOf("run.jpg"), std::nullopt);
}

// lr51 serve answers on this machine alone unless told otherwise, and measures without end.
TEST(CliArgs, ServeListensWhereToldAndOnLoopbackByDefault) {
  const auto plain = ParseCommandLine({"serve"});
  ASSERT_TRUE(plain.command) << plain.error;
  EXPECT_EQ(plain.command->kind, CommandKind::kServe);
  EXPECT_EQ(plain.command->limit.kind, LimitKind::kContinuous);
  EXPECT_EQ(plain.command->listen.Text(), "127.0.0.1:9851");
  EXPECT_TRUE(plain.command->listen.Loopback());
  struct Listen {
    const char* given;
    const char* text;
    bool loopback;
  };
  const Listen rows[] = {
      {"0.0.0.0:9851", "0.0.0.0:9851", false}, {"192.168.4.20:80", "192.168.4.20:80", false},
      {"127.0.0.2:0", "127.0.0.2:0", true},    {"localhost:9900", "127.0.0.1:9900", true},
      {"9852", "127.0.0.1:9852", true},        {"[::1]:9851", "[::1]:9851", true},
      {"[::]:9851", "[::]:9851", false},
  };
  for (const Listen& row : rows) {
    const auto outcome = ParseCommandLine({"serve", "--listen", row.given});
    ASSERT_TRUE(outcome.command) << row.given << ": " << outcome.error;
    EXPECT_EQ(outcome.command->listen.Text(), row.text);
    EXPECT_EQ(outcome.command->listen.Loopback(), row.loopback) << row.given;
  }
  const auto shaped =
      ParseCommandLine({"serve", "--auto-range", "--dark", "--reconnect", "--serial", "1a2b3"});
  ASSERT_TRUE(shaped.command) << shaped.error;
  EXPECT_TRUE(shaped.command->autoRange && shaped.command->dark && shaped.command->reconnect);
  EXPECT_EQ(shaped.command->serial, 0x1a2b3u);
  const auto staged = ParseCommandLine({"serve", "--stage", "4"});
  ASSERT_TRUE(staged.command) << staged.error;
  EXPECT_EQ(staged.command->stage, 4);
}

struct Refused {
  std::vector<std::string> args;
  std::string message;  // the one line, as it is shown after "lr51: "
};

TEST(CliArgs, RefusesWhatCannotBeCarriedOutWithOneClearLine) {
  const Refused rows[] = {
      {{}, "no command given (see lr51 --help)"},
      {{"measure"}, "unknown command 'measure' (see lr51 --help)"},
      {{"--verbose"}, "unknown option '--verbose' (see lr51 --help)"},
      {{"log", "--samples", "10", "--rate", "5"},
       "unknown option '--rate' for log (see lr51 log --help)"},
      {{"convert", "--json", "a.csv"},
       "unknown option '--json' for convert (see lr51 convert --help)"},
      {{"list", "--json=no"}, "--json takes no value (see lr51 list --help)"},
      {{"stats", "--samples", "5", "--json", "--crlf"},
       "--crlf is for CSV, not for --json (see lr51 stats --help)"},
      {{"info", "--crlf"}, "unknown option '--crlf' for info (see lr51 info --help)"},
      {{"stats", "--continuous"},
       "unknown option '--continuous' for stats (see lr51 stats --help)"},
      {{"stage", "7"}, "the stage is a number from 0 to 5, not '7'"},
      {{"stage", "-1"}, "the stage is a number from 0 to 5, not '-1'"},
      {{"stage", "-x"}, "unknown option '-x' for stage (see lr51 stage --help)"},
      {{"stage"}, "which stage? lr51 stage K (0 to 5) (see lr51 stage --help)"},
      {{"stage", "2", "3"}, "unexpected argument '3' (see lr51 stage --help)"},
      {{"log", "--stage", "6", "--samples", "1"}, "--stage takes a stage from 0 to 5, not '6'"},
      {{"log", "--samples", "abc"},
       "--samples takes a whole number of readings from 1 to 10^15, not 'abc'"},
      {{"log", "--samples", "0"},
       "--samples takes a whole number of readings from 1 to 10^15, not '0'"},
      {{"log", "--samples", "-5"},
       "--samples takes a whole number of readings from 1 to 10^15, not '-5'"},
      {{"log", "--samples", "1e3"},
       "--samples takes a whole number of readings from 1 to 10^15, not '1e3'"},
      {{"log", "--samples", "1000000000000001"},
       "--samples takes a whole number of readings from 1 to 10^15, not '1000000000000001'"},
      {{"log", "--samples"}, "--samples needs a value (see lr51 log --help)"},
      {{"log", "--time", "3 s"},
       "--time takes a duration such as 30, 30s, 500ms, 2min or 1h, not '3 s'"},
      {{"log", "--time", "0"},
       "--time takes a duration such as 30, 30s, 500ms, 2min or 1h, not '0'"},
      {{"log", "--time", "1,5"},
       "--time takes a duration such as 30, 30s, 500ms, 2min or 1h, not '1,5'"},
      {{"log"}, "log needs one of --samples N, --time T or --continuous (see lr51 log --help)"},
      {{"log", "--samples", "5", "--time", "1"},
       "give only one of --samples, --time and --continuous (see lr51 log --help)"},
      {{"log", "--continuous=yes"}, "--continuous takes no value (see lr51 log --help)"},
      {{"log", "--continuous", "-o", ""}, "-o needs a file name (see lr51 log --help)"},
      {{"stats"}, "stats needs one of --samples N or --time T (see lr51 stats --help)"},
      {{"info", "--serial", "12345678A"},
       "--serial takes the instrument's serial number, 1 to 8 hexadecimal digits, not '12345678A'"},
      {{"convert"}, "which file? lr51 convert FILE (see lr51 convert --help)"},
      {{"convert", "--serial", "1", "a.csv"},
       "unknown option '--serial' for convert (see lr51 convert --help)"},
      {{"--serial", "1", "convert", "a.csv"},
       "unknown option '--serial' for convert (see lr51 convert --help)"},
      {{"--serial", "1"}, "no command given (see lr51 --help)"},
      {{"list", "--serial"}, "--serial needs a value (see lr51 list --help)"},
      {{"log", "--samples=", "5"}, "--samples needs a value (see lr51 log --help)"},
      {{"log", "--samples", "5", "--rate=9"},
       "unknown option '--rate' for log (see lr51 log --help)"},
      {{"stats", "--samples", "5", "--time", "1"},
       "give only one of --samples and --time (see lr51 stats --help)"},
      {{"log", "--samples", "5", "--samples", "6"},
       "give only one of --samples, --time and --continuous (see lr51 log --help)"},
      {{"list", "info"}, "unexpected argument 'info' (see lr51 list --help)"},
      {{"help", "measure"}, "unknown command 'measure' (see lr51 --help)"},
      {{"measure", "--help"}, "unknown command 'measure' (see lr51 --help)"},
      {{"log", "--continuous", "--every", "0.5ms"},
       "--every takes an interval of 1ms or more, such as 1s, 500ms or 1min, not '0.5ms'"},
      {{"log", "--continuous", "--every"}, "--every needs a value (see lr51 log --help)"},
      {{"stats", "--samples", "5", "--every", "1s"},
       "unknown option '--every' for stats (see lr51 stats --help)"},
      {{"log", "--continuous", "--reconnect=yes"},
       "--reconnect takes no value (see lr51 log --help)"},
      {{"log", "--samples", "5", "--stage", "2", "--auto-range"},
       "give --stage or --auto-range, not both (see lr51 log --help)"},
      {{"info", "--dark"}, "unknown option '--dark' for info (see lr51 info --help)"},
      {{"dark", "--samples", "0"},
       "--samples takes the readings of each stage, 1 to 1000000, not '0'"},
      {{"dark", "--samples", "1000001"},
       "--samples takes the readings of each stage, 1 to 1000000, not '1000001'"},
      {{"dark", "--time", "1s"}, "unknown option '--time' for dark (see lr51 dark --help)"},
      {{"dark", "extra"}, "unexpected argument 'extra' (see lr51 dark --help)"},
      {{"plot"}, "which file? lr51 plot FILE (see lr51 plot --help)"},
      {{"plot", "run.csv"},
       "plot needs -o PICTURE, a file name ending in .png or .svg (see lr51 plot --help)"},
      {{"plot", "run.csv", "-o", "-"},
       "plot needs -o PICTURE, a file name ending in .png or .svg (see lr51 plot --help)"},
      {{"plot", "run.csv", "-o", "run.jpg"},
       "plot draws PNG or SVG, told by the name's ending (.png, .svg), not 'run.jpg'"},
      {{"plot", "run.csv", "-o", "a.png", "--serial", "1"},
       "unknown option '--serial' for plot (see lr51 plot --help)"},
      {{"serve", "--listen"}, "--listen needs a value (see lr51 serve --help)"},
      {{"serve", "--samples", "5"}, "unknown option '--samples' for serve (see lr51 serve --help)"},
      {{"serve", "--stage", "1", "--auto-range"},
       "give --stage or --auto-range, not both (see lr51 serve --help)"},
      {{"serve", "extra"}, "unexpected argument 'extra' (see lr51 serve --help)"},
  };
  // What the web server would read as something else than an address (a name to look up,
  // a port with its letters for TLS or a redirection, a second address) is no address.
  for (const char* listen :
       {"example.org:9851", "127.0.0.1:65536", "127.0.0.1:4294967296", "::1:9851", "127.0.0.1:80s",
        "127.0.0.1:80r", "127.0.0.1:80,127.0.0.1:81", "[::1]9851", ":9851",
        "127.0.0.1:", "1.2.3:9851", "[fe80::1%eth0]:9851"}) {
    const auto outcome = ParseCommandLine({"serve", "--listen", listen});
    EXPECT_FALSE(outcome.command) << listen;
    EXPECT_EQ(outcome.error,
              std::string("--listen takes ADDR:PORT, an IPv4 address or [IPv6] address of this "
                          "machine and a port, such as 127.0.0.1:9851 or 0.0.0.0:9851, not '") +
                  listen + "'");
  }
  for (const Refused& row : rows) {
    const ParseOutcome outcome = ParseCommandLine(row.args);
    EXPECT_FALSE(outcome.command) << (row.args.empty() ? "" : row.args[0]);
    EXPECT_EQ(outcome.error, row.message);
    EXPECT_EQ(outcome.error.find('\n'), std::string::npos);
  }
}

TEST(CliArgs, DurationsAndCountsReadTheSameUnderAnyLocale) {
  const std::pair<const char*, long long> durations[] = {
      {"30", 30'000'000},    {"30s", 30'000'000},   {"0.25", 250'000}, {"500ms", 500'000},
      {"2min", 120'000'000}, {"1h", 3'600'000'000}, {"0.001ms", 1},    {".5", 500'000},
  };
  for (const auto& [text, us] : durations) {
    const auto d = ParseDuration(text);
    ASSERT_TRUE(d) << text;
    EXPECT_EQ(d->count(), us) << text;
  }
  for (const char* bad : {"", "s", ".", "5.", "1e3", "-1", "5 min", "0.0000001", "9999999h"}) {
    EXPECT_FALSE(ParseDuration(bad)) << bad;
  }
  EXPECT_EQ(ParseCount("18446744073709551615"), std::nullopt);  // beyond any run
  EXPECT_EQ(ParseCount("240000"), 240000u);
  EXPECT_EQ(ParseCount("1000000000000000"), 1'000'000'000'000'000u);
}

}  // namespace
}  // namespace lr51::cli
