#include "cli/CliOptions.h"

namespace lr51::cli {

const char* NameOf(CommandKind kind) {
  for (const Command& c : kCommands) {
    if (c.kind == kind) return c.name;
  }
  return "";
}

std::optional<CommandKind> KindOf(const std::string& name) {
  for (const Command& c : kCommands) {
    if (name == c.name) return c.kind;
  }
  return std::nullopt;
}

Declared Declare(CommandLine& line) {
  Declared d;
  CLI::App& top = line.Top();
  d.help = CommandLine::AddSwitch(top, "-h,--help");
  d.version = CommandLine::AddSwitch(top, "-V,--version");
  d.serial = CommandLine::AddValue(top, "--serial");
  d.helpCommand = line.AddCommand("help");
  for (std::size_t i = 0; i < std::size(kCommands); ++i) {
    const CommandKind kind = kCommands[i].kind;
    CommandOptions& o = d.commands[i];
    o.app = line.AddCommand(kCommands[i].name);
    const bool run = kind == CommandKind::kLog || kind == CommandKind::kStats;
    if (kind == CommandKind::kInfo || kind == CommandKind::kList || kind == CommandKind::kStats) {
      o.json = CommandLine::AddSwitch(*o.app, "--json");
    }
    if (kind == CommandKind::kStage) o.startup = CommandLine::AddSwitch(*o.app, "--startup");
    // serve measures as log --continuous does, and takes what shapes the readings.
    const bool serve = kind == CommandKind::kServe;
    if (run) {
      o.samples = CommandLine::AddValue(*o.app, "--samples");
      o.time = CommandLine::AddValue(*o.app, "--time");
    }
    if (run || serve) o.stage = CommandLine::AddValue(*o.app, "--stage");
    if (kind == CommandKind::kLog) o.continuous = CommandLine::AddSwitch(*o.app, "--continuous");
    if (kind == CommandKind::kLog || kind == CommandKind::kConvert || kind == CommandKind::kPlot) {
      o.output = CommandLine::AddValue(*o.app, "-o,--output");
    }
    if (run || kind == CommandKind::kConvert) o.crlf = CommandLine::AddSwitch(*o.app, "--crlf");
    if (run || serve) {
      o.reconnect = CommandLine::AddSwitch(*o.app, "--reconnect");
      o.autoRange = CommandLine::AddSwitch(*o.app, "--auto-range");
      o.dark = CommandLine::AddSwitch(*o.app, "--dark");
    }
    if (kind == CommandKind::kLog) o.every = CommandLine::AddValue(*o.app, "--every");
    if (kind == CommandKind::kDark) {
      o.samples = CommandLine::AddValue(*o.app, "--samples");
      o.yes = CommandLine::AddSwitch(*o.app, "--yes");
    }
    if (kind == CommandKind::kPlot) o.histogram = CommandLine::AddSwitch(*o.app, "--histogram");
    if (serve) o.listen = CommandLine::AddValue(*o.app, "--listen");
  }
  return d;
}

}  // namespace lr51::cli
