#include "cli/CliArgs.h"

#include <array>
#include <iterator>

#include "cli/OptionValues.h"
#include "cli/plot/PlotRequest.h"
#include "cli/serve/ListenAddress.h"
#include "cmdline/CCommandLine.h"

namespace lr51::cli {
namespace {

struct Command {
  const char* name;
  CommandKind kind;
};

constexpr Command kCommands[] = {
    {"list", CommandKind::kList},   {"info", CommandKind::kInfo},
    {"stage", CommandKind::kStage}, {"log", CommandKind::kLog},
    {"stats", CommandKind::kStats}, {"convert", CommandKind::kConvert},
    {"dark", CommandKind::kDark},   {"plot", CommandKind::kPlot},
    {"serve", CommandKind::kServe},
};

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

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string SeeHelp(CommandKind kind) {
  return std::string(" (see lr51 ") + NameOf(kind) + " --help)";
}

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

// The options of the command, then its operands, each checked with the refusal its
// help explains. Empty when the command can be carried out as read into `command`.
std::string ReadCommand(const CCommandLine& line, const Declared& d, const CommandOptions& o,
                        CliCommand& command) {
  const CommandKind kind = command.kind;
  const std::string see = SeeHelp(kind);
  const CLI::Option* switches[] = {o.json,      o.startup, o.continuous, o.crlf,     o.reconnect,
                                   o.autoRange, o.dark,    o.yes,        o.histogram};
  for (const CLI::Option* s : switches) {
    if (s != nullptr && CCommandLine::ValueGiven(s)) return s->get_name() + " takes no value" + see;
  }
  const CLI::Option* values[] = {d.serial, o.samples, o.time, o.stage, o.every, o.listen};
  for (const CLI::Option* v : values) {
    if (v != nullptr && CCommandLine::ValueMissing(v))
      return v->get_name() + " needs a value" + see;
  }
  if (o.output != nullptr && CCommandLine::Given(o.output) &&
      CCommandLine::LastValue(o.output).empty()) {
    return "-o needs a file name" + see;
  }
  if (const auto unknown = line.Unknown(); !unknown.empty()) {
    return "unknown option " + Quoted(unknown.front()) + " for " + NameOf(kind) + see;
  }
  if (CCommandLine::Given(d.serial)) {
    if (kind == CommandKind::kConvert || kind == CommandKind::kPlot) {
      return std::string("unknown option '--serial' for ") + NameOf(kind) + see;
    }
    const std::string text = CCommandLine::LastValue(d.serial);
    command.serial = ParseSerial(text);
    if (!command.serial) {
      return "--serial takes the instrument's serial number, 1 to 8 hexadecimal digits, not " +
             Quoted(text);
    }
  }
  if (o.stage != nullptr && CCommandLine::Given(o.stage)) {
    const std::string text = CCommandLine::LastValue(o.stage);
    const auto stage = ParseStage(text);
    if (!stage) return "--stage takes a stage from 0 to 5, not " + Quoted(text);
    command.stage = *stage;
  }
  // "-o -" is standard output, as no -o.
  if (o.output != nullptr && CCommandLine::Given(o.output) &&
      CCommandLine::LastValue(o.output) != "-") {
    command.outputPath = CCommandLine::LastValue(o.output);
  }
  command.json = o.json != nullptr && CCommandLine::Given(o.json);
  command.startup = o.startup != nullptr && CCommandLine::Given(o.startup);
  if (o.crlf != nullptr && CCommandLine::Given(o.crlf)) {
    if (command.json) return "--crlf is for CSV, not for --json" + see;
    command.lineEnd = LineEnd::kCrLf;
  }

  const auto given = [](const CLI::Option* option) {
    return option != nullptr && CCommandLine::Given(option);
  };
  command.reconnect = given(o.reconnect);
  command.autoRange = given(o.autoRange);
  command.dark = given(o.dark);
  command.yes = given(o.yes);
  command.histogram = given(o.histogram);
  if (given(o.every)) {
    const std::string text = CCommandLine::LastValue(o.every);
    const auto every = ParseDuration(text);
    if (!every || *every < std::chrono::milliseconds(1)) {
      return "--every takes an interval of 1ms or more, such as 1s, 500ms or 1min, not " +
             Quoted(text);
    }
    command.every = *every;
  }
  if (given(o.listen)) {
    const std::string text = CCommandLine::LastValue(o.listen);
    const auto listen = ParseListenAddress(text);
    if (!listen) {
      return "--listen takes ADDR:PORT, an IPv4 address or [IPv6] address of this machine and a "
             "port, such as 127.0.0.1:9851 or 0.0.0.0:9851, not " +
             Quoted(text);
    }
    command.listen = *listen;
  }
  if (kind == CommandKind::kServe) command.limit = {LimitKind::kContinuous, 0, {}};
  if (command.autoRange && command.stage >= 0) {
    // Either the run keeps to one stage or it chooses them; it starts at the stage
    // the instrument has.
    return "give --stage or --auto-range, not both" + see;
  }
  if (kind == CommandKind::kDark) {
    if (given(o.samples)) {
      const std::string text = CCommandLine::LastValue(o.samples);
      const auto count = ParseCount(text);
      if (!count || *count > kMostDarkSamples) {
        return "--samples takes the readings of each stage, 1 to " +
               std::to_string(kMostDarkSamples) + ", not " + Quoted(text);
      }
      command.limit = {LimitKind::kSamples, *count, {}};
    } else {
      command.limit = {LimitKind::kSamples, kDefaultDarkSamples, {}};
    }
  }

  // One limit, given once.
  if (o.samples != nullptr && o.time != nullptr) {
    const std::size_t limits = o.samples->count() + o.time->count() +
                               (o.continuous != nullptr ? o.continuous->count() : 0);
    if (limits > 1) {
      return std::string("give only one of --samples") +
             (o.continuous != nullptr ? ", --time and --continuous" : " and --time") + see;
    }
    if (CCommandLine::Given(o.samples)) {
      const std::string text = CCommandLine::LastValue(o.samples);
      const auto count = ParseCount(text);
      if (!count)
        return "--samples takes a whole number of readings from 1 to 10^15, not " + Quoted(text);
      command.limit = {LimitKind::kSamples, *count, {}};
    } else if (CCommandLine::Given(o.time)) {
      const std::string text = CCommandLine::LastValue(o.time);
      const auto time = ParseDuration(text);
      if (!time) {
        return "--time takes a duration such as 30, 30s, 500ms, 2min or 1h, not " + Quoted(text);
      }
      command.limit = {LimitKind::kTime, 0, *time};
    } else if (o.continuous != nullptr && CCommandLine::Given(o.continuous)) {
      command.limit = {LimitKind::kContinuous, 0, {}};
    }
  }

  // Operands: stage K, convert FILE, plot FILE, nothing for the others.
  const std::vector<std::string> operands = line.Operands(o.app);
  const std::size_t wanted =
      kind == CommandKind::kStage || kind == CommandKind::kConvert || kind == CommandKind::kPlot
          ? 1
          : 0;
  if (const auto stray = line.Operands(&line.Top()); !stray.empty()) {
    return "unexpected argument " + Quoted(stray.front()) + see;
  }
  if (operands.size() > wanted) return "unexpected argument " + Quoted(operands[wanted]) + see;
  if (operands.size() < wanted) {
    if (kind == CommandKind::kStage) return "which stage? lr51 stage K (0 to 5)" + see;
    return std::string("which file? lr51 ") + NameOf(kind) + " FILE" + see;
  }
  if (kind == CommandKind::kStage) {
    const auto stage = ParseStage(operands[0]);
    if (!stage) return "the stage is a number from 0 to 5, not " + Quoted(operands[0]);
    command.stage = *stage;
  }
  if (kind == CommandKind::kConvert || kind == CommandKind::kPlot) command.inputPath = operands[0];
  if (kind == CommandKind::kPlot) {
    if (command.outputPath.empty()) {
      return "plot needs -o PICTURE, a file name ending in .png or .svg" + see;
    }
    if (!PictureFormatOf(command.outputPath)) {
      return "plot draws PNG or SVG, told by the name's ending (.png, .svg), not " +
             Quoted(command.outputPath);
    }
  }
  if (kind == CommandKind::kLog && command.limit.kind == LimitKind::kNone) {
    return "log needs one of --samples N, --time T or --continuous" + see;
  }
  if (kind == CommandKind::kStats && command.limit.kind == LimitKind::kNone) {
    return "stats needs one of --samples N or --time T" + see;
  }
  return {};
}

}  // namespace

ParseOutcome ParseCommandLine(const std::vector<std::string>& args) {
  ParseOutcome outcome;
  CCommandLine line;
  const Declared d = Declare(line);
  std::string error;
  if (!line.Parse(args, error)) {
    outcome.error = error + " (see lr51 --help)";
    return outcome;
  }
  CliCommand command;
  const bool help = CCommandLine::Given(d.help);
  CLI::App* given = line.Command();
  if (given == d.helpCommand) {
    // "lr51 help log" is "lr51 log --help".
    const auto operands = line.Operands(given);
    if (operands.empty() || operands[0] == "help") {
      outcome.command = command;
      return outcome;
    }
    const auto kind = KindOf(operands[0]);
    if (!kind) {
      outcome.error = "unknown command " + Quoted(operands[0]) + " (see lr51 --help)";
      return outcome;
    }
    command.kind = *kind;
    command.help = true;
    outcome.command = command;
    return outcome;
  }
  if (given == nullptr) {
    const auto words = line.Operands(&line.Top());
    const auto unknown = line.Unknown();
    if (!words.empty()) {
      outcome.error = "unknown command " + Quoted(words.front()) + " (see lr51 --help)";
    } else if (help) {
      outcome.command = command;
    } else if (CCommandLine::Given(d.version)) {
      command.kind = CommandKind::kVersion;
      outcome.command = command;
    } else if (!unknown.empty()) {
      outcome.error = "unknown option " + Quoted(unknown.front()) + " (see lr51 --help)";
    } else {
      outcome.error = "no command given (see lr51 --help)";
    }
    return outcome;
  }
  std::size_t index = 0;
  while (d.commands[index].app != given) ++index;
  command.kind = kCommands[index].kind;
  if (help) {
    // The help of a command is shown however the rest of its line reads.
    command.help = true;
    outcome.command = command;
    return outcome;
  }
  if (CCommandLine::Given(d.version)) {
    command.kind = CommandKind::kVersion;
    outcome.command = command;
    return outcome;
  }
  outcome.error = ReadCommand(line, d, d.commands[index], command);
  if (outcome.error.empty()) outcome.command = command;
  return outcome;
}

}  // namespace lr51::cli
