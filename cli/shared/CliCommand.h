#pragma once
// One command of lr51 as its command line gives it (ParseCommandLine, cli/CliArgs.h): what
// the commands and the Python module's runs are set up from.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "cli/run/RunLimit.h"
#include "cli/shared/ListenAddress.h"
#include "cli/text/LineEnd.h"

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

}  // namespace lr51::cli
