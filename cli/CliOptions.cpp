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

Declared Declare(CCommandLine& line) {
  Declared d;
  CLI::App& top = line.Top();
  d.help = CCommandLine::AddSwitch(top, "-h,--help");
  d.version = CCommandLine::AddSwitch(top, "-V,--version");
  d.serial = CCommandLine::AddValue(top, "--serial");
  d.helpCommand = line.AddCommand("help");
  for (std::size_t i = 0; i < std::size(kCommands); ++i) {
    const CommandKind kind = kCommands[i].kind;
    CommandOptions& o = d.commands[i];
    o.app = line.AddCommand(kCommands[i].name);
    const bool run = kind == CommandKind::kLog || kind == CommandKind::kStats;
    if (kind == CommandKind::kInfo || kind == CommandKind::kList || kind == CommandKind::kStats) {
      o.json = CCommandLine::AddSwitch(*o.app, "--json");
    }
    if (kind == CommandKind::kStage) o.startup = CCommandLine::AddSwitch(*o.app, "--startup");
    // serve measures as log --continuous does, and takes what shapes the readings.
    const bool serve = kind == CommandKind::kServe;
    if (run) {
      o.samples = CCommandLine::AddValue(*o.app, "--samples");
      o.time = CCommandLine::AddValue(*o.app, "--time");
    }
    if (run || serve) o.stage = CCommandLine::AddValue(*o.app, "--stage");
    if (kind == CommandKind::kLog) o.continuous = CCommandLine::AddSwitch(*o.app, "--continuous");
    if (kind == CommandKind::kLog || kind == CommandKind::kConvert || kind == CommandKind::kPlot) {
      o.output = CCommandLine::AddValue(*o.app, "-o,--output");
    }
    if (run || kind == CommandKind::kConvert) o.crlf = CCommandLine::AddSwitch(*o.app, "--crlf");
    if (run || serve) {
      o.reconnect = CCommandLine::AddSwitch(*o.app, "--reconnect");
      o.autoRange = CCommandLine::AddSwitch(*o.app, "--auto-range");
      o.dark = CCommandLine::AddSwitch(*o.app, "--dark");
    }
    if (kind == CommandKind::kLog) o.every = CCommandLine::AddValue(*o.app, "--every");
    if (kind == CommandKind::kDark) {
      o.samples = CCommandLine::AddValue(*o.app, "--samples");
      o.yes = CCommandLine::AddSwitch(*o.app, "--yes");
    }
    if (kind == CommandKind::kPlot) o.histogram = CCommandLine::AddSwitch(*o.app, "--histogram");
    if (serve) o.listen = CCommandLine::AddValue(*o.app, "--listen");
  }
  return d;
}

}  // namespace lr51::cli
