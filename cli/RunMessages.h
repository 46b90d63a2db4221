#pragma once
// How a run of log or stats ended, told to the user: the exit status and the one line.

#include <cstdint>
#include <string>

#include "cli/Acquisition.h"
#include "cli/CliArgs.h"

namespace lr51::cli {

struct RunReport {
  int status = 0;
  std::string message;  // empty for a run that ended as asked
};

// What became of a run's readings on their way out.
struct RunOutput {
  std::uint64_t held = 0;  // readings whose lines are in the output, whole
  bool certain = true;     // false when a sync or the close of the file failed
  bool removed = false;    // the file is gone again: the run failed before its first reading
  std::string error;       // why the output failed; empty when it did not
};

// The message says what the output holds: "kept in FILE" only when the file holds every
// reading of the run, and nothing of a file that was removed.
RunReport DescribeRun(const CliCommand& command, const RunOutcome& outcome,
                      const RunOutput& output);

// For an output that holds whatever it was given (stats): `writeError`, why it failed,
// empty when it did not.
RunReport DescribeRun(const CliCommand& command, const RunOutcome& outcome,
                      const std::string& writeError);

}  // namespace lr51::cli
