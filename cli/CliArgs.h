#pragma once
// The command line of lr51, read into one command. Reading never touches an instrument
// or a file: a command line that cannot be carried out is refused before anything starts.

#include <optional>
#include <string>
#include <vector>

#include "cli/shared/CliCommand.h"

namespace lr51::cli {

struct ParseOutcome {
  std::optional<CliCommand> command;
  std::string error;  // one line, without the program's name, when command is empty
};

ParseOutcome ParseCommandLine(const std::vector<std::string>& args);  // args without argv[0]

}  // namespace lr51::cli
