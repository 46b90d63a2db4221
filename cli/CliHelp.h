#pragma once
// The help texts of lr51 and its commands.

#include <string>

#include "cli/shared/CliCommand.h"

namespace lr51::cli {

std::string TopHelp();
std::string CommandHelp(CommandKind kind);

}  // namespace lr51::cli
