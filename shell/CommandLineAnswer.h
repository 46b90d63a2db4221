#pragma once
// The tools take no arguments of their own. --help and --version alone are answered, on
// standard output and before any window or display is needed, as Qt programs answer
// them; every other argument is left to Qt as before.

#include <QStringList>
#include <optional>
#include <string>

#include "shell/ToolId.h"

namespace lr51 {

// The text to print and end with status 0, or nothing when the program is to start.
std::optional<std::string> CommandLineAnswer(const QStringList& arguments, ToolId tool);

}  // namespace lr51
