#pragma once
// The command line of the five tools, one family with lr51's: -h/--help and -V/--version
// are answered on standard output, anything else that is neither one of Qt's own options
// (-style, -platform, -display, ...) is refused in one line on standard error with status
// 2. All of it before any window or display is needed.

#include <optional>
#include <string>
#include <vector>

#include "shell/ToolId.h"

namespace lr51 {

struct CommandLineAnswer {
  std::string text;  // whole lines
  int status = 0;    // 0: help or version on standard output; 2: a refusal on standard error
};

// The program's own name for its help and messages: the base name of `argv0` (the
// installed program is named as its desktop entry, a build's as the tool), or the name of
// the installed file.
std::string ProgramName(const char* argv0, ToolId tool);

// `arguments` without the program's name. What to print and end with, or nothing when
// the program is to start (Qt's options stay for the application object to take).
std::optional<CommandLineAnswer> AnswerCommandLine(const std::vector<std::string>& arguments,
                                                   const std::string& program, ToolId tool);

}  // namespace lr51
