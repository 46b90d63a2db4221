#pragma once
// The command line of lr51, read into one command. Reading never touches an instrument
// or a file: a command line that cannot be carried out is refused before anything starts.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lr51::cli {

enum class CommandKind { kTopHelp, kVersion, kList, kInfo, kStage, kLog, kStats, kConvert };

enum class LimitKind { kNone, kSamples, kTime, kContinuous };

struct RunLimit {
  LimitKind kind = LimitKind::kNone;
  std::uint64_t samples = 0;
  std::chrono::microseconds time{0};
};

struct CliCommand {
  CommandKind kind = CommandKind::kTopHelp;
  bool help = false;                    // --help after a command: that command's help
  bool json = false;                    // --json of list, info and stats
  bool startup = false;                 // stage --startup
  int stage = -1;                       // stage K, or --stage K of log and stats; -1 when not given
  RunLimit limit;                       // log, stats
  std::string outputPath;               // -o FILE; empty: standard output
  std::string inputPath;                // convert FILE
  std::optional<std::uint32_t> serial;  // --serial HEX: which instrument, when several
};

struct ParseOutcome {
  std::optional<CliCommand> command;
  std::string error;  // one line, without the program's name, when command is empty
};

ParseOutcome ParseCommandLine(const std::vector<std::string>& args);  // args without argv[0]

// The value texts of the options, also used by the tests of their refusals.
std::optional<std::uint64_t> ParseCount(const std::string& text);                 // 1 and up
std::optional<std::chrono::microseconds> ParseDuration(const std::string& text);  // > 0
std::optional<int> ParseStage(const std::string& text);                           // 0..5
std::optional<std::uint32_t> ParseSerial(const std::string& text);                // 1..8 hex digits

}  // namespace lr51::cli
