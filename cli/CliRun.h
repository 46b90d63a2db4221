#pragma once
// lr51 from its command line to its exit status.

#include <string>
#include <vector>

#include "cli/shared/CliContext.h"

namespace lr51::cli {

// `args` without the program's name.
int RunCli(const std::vector<std::string>& args, CliContext& context);

}  // namespace lr51::cli
