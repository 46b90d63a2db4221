#pragma once
// The command line of lr51, read into one command. Reading never touches an instrument
// or a file: a command line that cannot be carried out is refused before anything starts.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/LineEnd.h"
#include "cli/ListenAddress.h"
#include "cli/OptionValues.h"
#include "cli/PlotRequest.h"

namespace lr51::cli {

enum class CommandKind {
  kTopHelp,
  kVersion,
  kList,
  kInfo,
  kStage,
  kLog,
  kStats,
  kConvert,
  kDark,
  kPlot,
  kServe,
};

enum class LimitKind { kNone, kSamples, kTime, kContinuous };

struct RunLimit {
  LimitKind kind = LimitKind::kNone;
  std::uint64_t samples = 0;
  std::chrono::microseconds time{0};
};

struct CliCommand {
  CommandKind kind = CommandKind::kTopHelp;
  bool help = false;       // --help after a command: that command's help
  bool json = false;       // --json of list, info and stats
  bool startup = false;    // stage --startup
  int stage = -1;          // stage K, or --stage K of log, stats and serve; -1 when not given
  RunLimit limit;          // log, stats; serve runs continuously
  std::string outputPath;  // -o FILE; empty: standard output (also "-o -")
  std::string inputPath;   // convert FILE; "-": standard input
  std::optional<std::uint32_t> serial;  // --serial HEX: which instrument, when several
  LineEnd lineEnd = LineEnd::kLf;       // CSV lines of log, stats and convert; --crlf
  bool reconnect = false;               // --reconnect of log, stats and serve
  bool autoRange = false;               // --auto-range of log, stats and serve
  bool dark = false;                    // --dark of log, stats and serve: subtract the dark record
  std::optional<std::chrono::microseconds> every;  // log --every T: a row per interval
  bool yes = false;                                // dark --yes: the sensor is covered
  bool histogram = false;                          // plot --histogram
  ListenAddress listen;                            // serve --listen ADDR:PORT
};

struct ParseOutcome {
  std::optional<CliCommand> command;
  std::string error;  // one line, without the program's name, when command is empty
};

ParseOutcome ParseCommandLine(const std::vector<std::string>& args);  // args without argv[0]

}  // namespace lr51::cli
