#pragma once
// The commands and options lr51 knows, declared on its command line (CommandLine) with
// the names its help texts give them; ParseCommandLine (CliArgs) reads them.

#include <array>
#include <iterator>
#include <optional>
#include <string>

#include "cli/shared/CliCommand.h"
#include "cmdline/CommandLine.h"

namespace lr51::cli {

struct Command {
  const char* name;
  CommandKind kind;
};

inline constexpr Command kCommands[] = {
    {"list", CommandKind::kList},   {"info", CommandKind::kInfo},
    {"stage", CommandKind::kStage}, {"log", CommandKind::kLog},
    {"stats", CommandKind::kStats}, {"convert", CommandKind::kConvert},
    {"dark", CommandKind::kDark},   {"plot", CommandKind::kPlot},
    {"serve", CommandKind::kServe},
};

// The name of a command, "" for none; the command of a name.
const char* NameOf(CommandKind kind);
std::optional<CommandKind> KindOf(const std::string& name);

// The options of one command, as declared on its part of the command line; null where
// the command does not take the option.
struct CommandOptions {
  CLI::App* app = nullptr;
  CLI::Option* json = nullptr;
  CLI::Option* startup = nullptr;
  CLI::Option* samples = nullptr;
  CLI::Option* time = nullptr;
  CLI::Option* continuous = nullptr;
  CLI::Option* stage = nullptr;
  CLI::Option* output = nullptr;
  CLI::Option* crlf = nullptr;
  CLI::Option* reconnect = nullptr;
  CLI::Option* every = nullptr;
  CLI::Option* autoRange = nullptr;
  CLI::Option* dark = nullptr;
  CLI::Option* yes = nullptr;
  CLI::Option* histogram = nullptr;
  CLI::Option* listen = nullptr;
};

struct Declared {
  CLI::Option* help = nullptr;
  CLI::Option* version = nullptr;
  CLI::Option* serial = nullptr;
  CLI::App* helpCommand = nullptr;
  std::array<CommandOptions, std::size(kCommands)> commands;
};

// Every command and option lr51 knows, with the names the help texts give them.
// --serial is declared once, before the command, and accepted after it too.
Declared Declare(CommandLine& line);

}  // namespace lr51::cli
