#pragma once
// How a run of log or stats ended, told to the user: the exit status and the lines.

#include <cstdint>
#include <string>
#include <vector>

#include "cli/run/Acquisition.h"
#include "cli/shared/CliCommand.h"
#include "cli/shared/CliContext.h"

namespace lr51::cli {

struct RunReport {
  int status = 0;
  std::string message;             // empty for a run that ended as asked
  std::vector<std::string> notes;  // what the user should know of a run however it ended
};

// What became of a run's readings on their way out.
struct RunOutput {
  std::uint64_t held = 0;  // readings whose lines are in the output, whole
  bool certain = true;     // false when a sync or the close of the file failed
  bool removed = false;    // the file is gone again: the run failed before its first reading
  std::string error;       // why the output failed; empty when it did not
};

// The message says what the output holds: "kept in FILE" only when the file holds every
// reading of the run, and nothing of a file that was removed. A run that went as asked but
// holds saturated readings has status 3 (kExitSaturated); any run that holds them says so
// in a note, as it says of an instrument it waited for when the run ended. A run for which
// reports were dropped on their way (the platform knows: the virtual bus) says how many,
// and has status 1 unless Ctrl-C cut it short (130) or it is lr51 serve's.
RunReport DescribeRun(const CliCommand& command, const RunOutcome& outcome,
                      const RunOutput& output);

// For an output that holds whatever it was given (stats): `writeError`, why it failed,
// empty when it did not.
RunReport DescribeRun(const CliCommand& command, const RunOutcome& outcome,
                      const std::string& writeError);

// "the instrument was away for 12.345 s" for a gap of the run.
std::string GapText(std::chrono::microseconds gap);

// Writes the report's message and notes, each one line on standard error; its status.
int Tell(CliContext& context, const RunReport& report);

}  // namespace lr51::cli
