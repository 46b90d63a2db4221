#include "cli/CliArgs.h"

#include <functional>
#include <utility>

#include "cli/CliOptions.h"
#include "cli/OptionValues.h"
#include "cli/shared/ListenAddress.h"
#include "cli/shared/PlotRequest.h"
#include "cmdline/CommandLine.h"

namespace lr51::cli {
namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string SeeHelp(CommandKind kind) {
  return std::string(" (see lr51 ") + NameOf(kind) + " --help)";
}

bool Given(const CLI::Option* option) { return option != nullptr && CommandLine::Given(option); }

// What CLI11 leaves to the program: a switch given a value, an option without one, an
// option the command does not take.
std::string CheckShapes(const CommandLine& line, const Declared& d, const CommandOptions& o,
                        CommandKind kind, const std::string& see) {
  const CLI::Option* switches[] = {o.json,      o.startup, o.continuous, o.crlf,     o.reconnect,
                                   o.autoRange, o.dark,    o.yes,        o.histogram};
  for (const CLI::Option* s : switches) {
    if (s != nullptr && CommandLine::ValueGiven(s)) return s->get_name() + " takes no value" + see;
  }
  const CLI::Option* values[] = {d.serial, o.samples, o.time, o.stage, o.every, o.listen};
  for (const CLI::Option* v : values) {
    if (v != nullptr && CommandLine::ValueMissing(v)) {
      return v->get_name() + " needs a value" + see;
    }
  }
  if (Given(o.output) && CommandLine::LastValue(o.output).empty()) {
    return "-o needs a file name" + see;
  }
  if (const auto unknown = line.Unknown(); !unknown.empty()) {
    return "unknown option " + Quoted(unknown.front()) + " for " + NameOf(kind) + see;
  }
  if (Given(d.serial) && (kind == CommandKind::kConvert || kind == CommandKind::kPlot)) {
    return std::string("unknown option '--serial' for ") + NameOf(kind) + see;
  }
  return {};
}

// One option's value read into the command: empty, or the refusal.
using ValueReader = std::string (*)(const std::string& text, CliCommand& command);

std::string ReadSerialValue(const std::string& text, CliCommand& command) {
  command.serial = ParseSerial(text);
  if (command.serial) return {};
  return "--serial takes the instrument's serial number, 1 to 8 hexadecimal digits, not " +
         Quoted(text);
}

std::string ReadStageValue(const std::string& text, CliCommand& command) {
  const auto stage = ParseStage(text);
  if (!stage) return "--stage takes a stage from 0 to 5, not " + Quoted(text);
  command.stage = *stage;
  return {};
}

std::string ReadEveryValue(const std::string& text, CliCommand& command) {
  const auto every = ParseDuration(text);
  if (!every || *every < std::chrono::milliseconds(1)) {
    return "--every takes an interval of 1ms or more, such as 1s, 500ms or 1min, not " +
           Quoted(text);
  }
  command.every = *every;
  return {};
}

std::string ReadListenValue(const std::string& text, CliCommand& command) {
  const auto listen = ParseListenAddress(text);
  if (!listen) {
    return "--listen takes ADDR:PORT, an IPv4 address or [IPv6] address of this machine and a "
           "port, such as 127.0.0.1:9851 or 0.0.0.0:9851, not " +
           Quoted(text);
  }
  command.listen = *listen;
  return {};
}

std::string ReadValues(const Declared& d, const CommandOptions& o, CliCommand& command) {
  const std::pair<const CLI::Option*, ValueReader> values[] = {
      {d.serial, ReadSerialValue},
      {o.stage, ReadStageValue},
      {o.every, ReadEveryValue},
      {o.listen, ReadListenValue},
  };
  for (const auto& [option, read] : values) {
    if (!Given(option)) continue;
    if (std::string refusal = read(CommandLine::LastValue(option), command); !refusal.empty()) {
      return refusal;
    }
  }
  return {};
}

std::string ReadSwitches(const CommandOptions& o, CliCommand& command, const std::string& see) {
  // "-o -" is standard output, as no -o.
  if (Given(o.output) && CommandLine::LastValue(o.output) != "-") {
    command.outputPath = CommandLine::LastValue(o.output);
  }
  command.json = Given(o.json);
  command.startup = Given(o.startup);
  if (Given(o.crlf)) {
    if (command.json) return "--crlf is for CSV, not for --json" + see;
    command.lineEnd = LineEnd::kCrLf;
  }
  command.reconnect = Given(o.reconnect);
  command.autoRange = Given(o.autoRange);
  command.dark = Given(o.dark);
  command.yes = Given(o.yes);
  command.histogram = Given(o.histogram);
  if (command.autoRange && command.stage >= 0) {
    // Either the run keeps to one stage or it chooses them; it starts at the stage
    // the instrument has.
    return "give --stage or --auto-range, not both" + see;
  }
  return {};
}

// lr51 dark's readings of each stage.
std::string ReadDarkSamples(const CommandOptions& o, CliCommand& command) {
  command.limit = {LimitKind::kSamples, kDefaultDarkSamples, {}};
  if (!Given(o.samples)) return {};
  const std::string text = CommandLine::LastValue(o.samples);
  const auto count = ParseCount(text);
  if (!count || *count > kMostDarkSamples) {
    return "--samples takes the readings of each stage, 1 to " + std::to_string(kMostDarkSamples) +
           ", not " + Quoted(text);
  }
  command.limit = {LimitKind::kSamples, *count, {}};
  return {};
}

// The limit of log and stats: one, given once.
std::string ReadRunLimit(const CommandOptions& o, CliCommand& command, const std::string& see) {
  const std::size_t limits =
      o.samples->count() + o.time->count() + (o.continuous != nullptr ? o.continuous->count() : 0);
  if (limits > 1) {
    return std::string("give only one of --samples") +
           (o.continuous != nullptr ? ", --time and --continuous" : " and --time") + see;
  }
  if (Given(o.samples)) {
    const std::string text = CommandLine::LastValue(o.samples);
    const auto count = ParseCount(text);
    if (!count) {
      return "--samples takes a whole number of readings from 1 to 10^15, not " + Quoted(text);
    }
    command.limit = {LimitKind::kSamples, *count, {}};
  } else if (Given(o.time)) {
    const std::string text = CommandLine::LastValue(o.time);
    const auto time = ParseDuration(text);
    if (!time) {
      return "--time takes a duration such as 30, 30s, 500ms, 2min or 1h, not " + Quoted(text);
    }
    command.limit = {LimitKind::kTime, 0, *time};
  } else if (Given(o.continuous)) {
    command.limit = {LimitKind::kContinuous, 0, {}};
  }
  return {};
}

std::string ReadLimit(const CommandOptions& o, CliCommand& command, const std::string& see) {
  switch (command.kind) {
    case CommandKind::kServe:
      command.limit = {LimitKind::kContinuous, 0, {}};
      return {};
    case CommandKind::kDark:
      return ReadDarkSamples(o, command);
    case CommandKind::kLog:
    case CommandKind::kStats:
      return ReadRunLimit(o, command, see);
    default:
      return {};
  }
}

// Operands: stage K, convert FILE, plot FILE, nothing for the others.
std::string ReadOperands(const CommandLine& line, const CommandOptions& o, CliCommand& command,
                         const std::string& see) {
  const CommandKind kind = command.kind;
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
  return {};
}

// What the command needs beyond its options' own values.
std::string CheckNeeds(const CliCommand& command, const std::string& see) {
  switch (command.kind) {
    case CommandKind::kPlot:
      if (command.outputPath.empty()) {
        return "plot needs -o PICTURE, a file name ending in .png or .svg" + see;
      }
      if (!PictureFormatOf(command.outputPath)) {
        return "plot draws PNG or SVG, told by the name's ending (.png, .svg), not " +
               Quoted(command.outputPath);
      }
      return {};
    case CommandKind::kLog:
      if (command.limit.kind != LimitKind::kNone) return {};
      return "log needs one of --samples N, --time T or --continuous" + see;
    case CommandKind::kStats:
      if (command.limit.kind != LimitKind::kNone) return {};
      return "stats needs one of --samples N or --time T" + see;
    default:
      return {};
  }
}

// The options of the command, then its operands, each checked with the refusal its
// help explains, in these steps. Empty when the command can be carried out as read into
// `command`.
std::string ReadCommand(const CommandLine& line, const Declared& d, const CommandOptions& o,
                        CliCommand& command) {
  const std::string see = SeeHelp(command.kind);
  const std::function<std::string()> steps[] = {
      [&] { return CheckShapes(line, d, o, command.kind, see); },
      [&] { return ReadValues(d, o, command); },
      [&] { return ReadSwitches(o, command, see); },
      [&] { return ReadLimit(o, command, see); },
      [&] { return ReadOperands(line, o, command, see); },
      [&] { return CheckNeeds(command, see); },
  };
  for (const auto& step : steps) {
    if (std::string refusal = step(); !refusal.empty()) return refusal;
  }
  return {};
}

}  // namespace

ParseOutcome ParseCommandLine(const std::vector<std::string>& args) {
  ParseOutcome outcome;
  CommandLine line;
  const Declared d = Declare(line);
  std::string error;
  if (!line.Parse(args, error)) {
    outcome.error = error + " (see lr51 --help)";
    return outcome;
  }
  CliCommand command;
  const bool help = CommandLine::Given(d.help);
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
    } else if (CommandLine::Given(d.version)) {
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
  if (CommandLine::Given(d.version)) {
    command.kind = CommandKind::kVersion;
    outcome.command = command;
    return outcome;
  }
  outcome.error = ReadCommand(line, d, d.commands[index], command);
  if (outcome.error.empty()) outcome.command = command;
  return outcome;
}

}  // namespace lr51::cli
