#pragma once
// How a run of log or stats ended, told to the user: the exit status and the one line.

#include <string>

#include "cli/Acquisition.h"
#include "cli/CliArgs.h"

namespace lr51::cli {

struct RunReport {
  int status = 0;
  std::string message;  // empty for a run that ended as asked
};

// `writeError`: why the output failed, empty when it did not.
RunReport DescribeRun(const CliCommand& command, const RunOutcome& outcome,
                      const std::string& writeError);

}  // namespace lr51::cli
