#include "cli/CliArgs.h"

#include <limits>

namespace lr51::cli {
namespace {

// More readings than a run at any report rate could gather in a lifetime; keeps the
// index and the counts far from overflow.
constexpr std::uint64_t kMostSamples = 1'000'000'000'000'000ull;
// A year: beyond it a time limit is surely a typing error.
constexpr std::chrono::microseconds kLongestTime = std::chrono::hours(24 * 366);

struct Command {
  const char* name;
  CommandKind kind;
};

constexpr Command kCommands[] = {
    {"list", CommandKind::kList},   {"info", CommandKind::kInfo},
    {"stage", CommandKind::kStage}, {"log", CommandKind::kLog},
    {"stats", CommandKind::kStats}, {"convert", CommandKind::kConvert},
};

const char* NameOf(CommandKind kind) {
  for (const Command& c : kCommands) {
    if (c.kind == kind) return c.name;
  }
  return "";
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the command's options; false with `error` set at the first that does not fit.
class OptionReader {
 public:
  OptionReader(const std::vector<std::string>& args, std::size_t first, CommandKind kind)
      : args_(args), next_(first), kind_(kind) {}

  bool Done() const { return next_ >= args_.size(); }

  // The next word, split into option name and an attached "=value" where there is one.
  void Take(std::string& word, std::optional<std::string>& attached, bool optionsEnded) {
    word = args_[next_++];
    attached.reset();
    if (optionsEnded) return;
    if (word.size() > 2 && word.compare(0, 2, "--") == 0) {
      const auto eq = word.find('=');
      if (eq != std::string::npos) {
        attached = word.substr(eq + 1);
        word.resize(eq);
      }
    } else if (word.size() > 2 && word[0] == '-' && word[1] == 'o') {
      attached = word.substr(2);  // -oFILE
      word = "-o";
    }
  }

  bool Value(const std::string& option, std::optional<std::string>& attached, std::string& out,
             std::string& error) {
    if (attached) {
      out = *attached;
      attached.reset();
      return true;
    }
    if (Done()) {
      error = option + " needs a value" + SeeHelp();
      return false;
    }
    out = args_[next_++];
    return true;
  }

  std::string SeeHelp() const { return std::string(" (see lr51 ") + NameOf(kind_) + " --help)"; }

 private:
  const std::vector<std::string>& args_;
  std::size_t next_;
  CommandKind kind_;
};

bool Accepts(CommandKind kind, const std::string& option) {
  const bool device = kind == CommandKind::kInfo || kind == CommandKind::kStage ||
                      kind == CommandKind::kLog || kind == CommandKind::kStats;
  const bool run = kind == CommandKind::kLog || kind == CommandKind::kStats;
  if (option == "--help" || option == "-h") return true;
  if (option == "--serial") return device;
  if (option == "--json") return kind == CommandKind::kInfo;
  if (option == "--startup") return kind == CommandKind::kStage;
  if (option == "--samples" || option == "--time" || option == "--stage") return run;
  if (option == "--continuous") return kind == CommandKind::kLog;
  if (option == "-o" || option == "--output") {
    return kind == CommandKind::kLog || kind == CommandKind::kConvert;
  }
  return false;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

std::optional<std::uint64_t> ParseCount(const std::string& text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > kMostSamples) return std::nullopt;
  return value;
}

std::optional<std::chrono::microseconds> ParseDuration(const std::string& text) {
  // Digits, an optional fraction, an optional unit; read without the C library, whose
  // decimal point follows the locale.
  std::size_t i = 0;
  std::uint64_t whole = 0;
  std::uint64_t fraction = 0;  // in millionths
  std::size_t digits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
    if (digits >= 12) return std::nullopt;
    whole = whole * 10 + static_cast<unsigned>(text[i] - '0');
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    std::uint64_t scale = 100000;
    std::size_t fractionDigits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++fractionDigits) {
      fraction += static_cast<unsigned>(text[i] - '0') * scale;
      scale /= 10;
    }
    if (fractionDigits == 0) return std::nullopt;
    digits += fractionDigits;
  }
  if (digits == 0) return std::nullopt;
  const std::string unit = text.substr(i);
  std::uint64_t perUnit = 0;  // microseconds
  if (unit.empty() || unit == "s") {
    perUnit = 1'000'000;
  } else if (unit == "ms") {
    perUnit = 1'000;
  } else if (unit == "min") {
    perUnit = 60'000'000;
  } else if (unit == "h") {
    perUnit = 3'600'000'000ull;
  } else {
    return std::nullopt;
  }
  const long double us = static_cast<long double>(whole) * perUnit +
                         static_cast<long double>(fraction) * perUnit / 1'000'000.0L;
  if (us < 1.0L || us > static_cast<long double>(kLongestTime.count())) return std::nullopt;
  return std::chrono::microseconds(static_cast<std::int64_t>(us));
}

std::optional<int> ParseStage(const std::string& text) {
  if (text.size() != 1 || text[0] < '0' || text[0] > '5') return std::nullopt;
  return text[0] - '0';
}

std::optional<std::uint32_t> ParseSerial(const std::string& text) {
  std::string digits = text;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.erase(0, 2);
  }
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : digits) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(d);
  }
  return value;
}

ParseOutcome ParseCommandLine(const std::vector<std::string>& args) {
  ParseOutcome outcome;
  CliCommand command;
  if (args.empty()) {
    outcome.error = "no command given (see lr51 --help)";
    return outcome;
  }
  const std::string& first = args[0];
  if (first == "--help" || first == "-h" || first == "help") {
    // "lr51 help log" is "lr51 log --help".
    if (first == "help" && args.size() > 1) {
      std::vector<std::string> rest(args.begin() + 1, args.end());
      rest.resize(1);
      rest.push_back("--help");
      return ParseCommandLine(rest);
    }
    command.kind = CommandKind::kTopHelp;
    outcome.command = command;
    return outcome;
  }
  if (first == "--version" || first == "-V") {
    command.kind = CommandKind::kVersion;
    outcome.command = command;
    return outcome;
  }
  bool known = false;
  for (const Command& c : kCommands) {
    if (first == c.name) {
      command.kind = c.kind;
      known = true;
    }
  }
  if (!known) {
    outcome.error = (first.size() > 1 && first[0] == '-' ? "unknown option " : "unknown command ") +
                    Quoted(first) + " (see lr51 --help)";
    return outcome;
  }

  OptionReader reader(args, 1, command.kind);
  std::vector<std::string> operands;
  bool optionsEnded = false;
  std::string& error = outcome.error;
  while (!reader.Done()) {
    std::string word;
    std::optional<std::string> attached;
    reader.Take(word, attached, optionsEnded);
    if (optionsEnded || word == "-" || word.empty() || word[0] != '-') {
      operands.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    if (!Accepts(command.kind, word)) {
      error = "unknown option " + Quoted(word) + " for " + NameOf(command.kind) + reader.SeeHelp();
      return outcome;
    }
    const bool takesValue = word == "--serial" || word == "--samples" || word == "--time" ||
                            word == "--stage" || word == "-o" || word == "--output";
    if (!takesValue && attached) {
      error = word + " takes no value" + reader.SeeHelp();
      return outcome;
    }
    std::string value;
    if (takesValue && !reader.Value(word, attached, value, error)) return outcome;

    if (word == "--help" || word == "-h") {
      command.help = true;
    } else if (word == "--json") {
      command.json = true;
    } else if (word == "--startup") {
      command.startup = true;
    } else if (word == "--serial") {
      command.serial = ParseSerial(value);
      if (!command.serial) {
        error = "--serial takes the instrument's serial number, 1 to 8 hexadecimal digits, not " +
                Quoted(value);
        return outcome;
      }
    } else if (word == "--stage") {
      const auto stage = ParseStage(value);
      if (!stage) {
        error = "--stage takes a stage from 0 to 5, not " + Quoted(value);
        return outcome;
      }
      command.stage = *stage;
    } else if (word == "-o" || word == "--output") {
      if (value.empty()) {
        error = word + " needs a file name" + reader.SeeHelp();
        return outcome;
      }
      command.outputPath = value;
    } else {
      // One of the three limits; only one may be given.
      if (command.limit.kind != LimitKind::kNone) {
        error = "give only one of --samples, --time and --continuous" + reader.SeeHelp();
        return outcome;
      }
      if (word == "--samples") {
        const auto count = ParseCount(value);
        if (!count) {
          error = "--samples takes a whole number of readings from 1 up, not " + Quoted(value);
          return outcome;
        }
        command.limit = {LimitKind::kSamples, *count, {}};
      } else if (word == "--time") {
        const auto time = ParseDuration(value);
        if (!time) {
          error =
              "--time takes a duration such as 30, 30s, 500ms, 2min or 1h, not " + Quoted(value);
          return outcome;
        }
        command.limit = {LimitKind::kTime, 0, *time};
      } else {
        command.limit = {LimitKind::kContinuous, 0, {}};
      }
    }
  }
  if (command.help) {
    outcome.command = command;
    return outcome;
  }

  // Operands and required options, command by command.
  const std::size_t wanted =
      command.kind == CommandKind::kStage || command.kind == CommandKind::kConvert ? 1 : 0;
  if (operands.size() > wanted) {
    error = "unexpected argument " + Quoted(operands[wanted]) + reader.SeeHelp();
    return outcome;
  }
  if (operands.size() < wanted) {
    error = std::string(command.kind == CommandKind::kStage ? "which stage? " : "which file? ") +
            "lr51 " + NameOf(command.kind) +
            (command.kind == CommandKind::kStage ? " K (0 to 5)" : " FILE") + reader.SeeHelp();
    return outcome;
  }
  if (command.kind == CommandKind::kStage) {
    const auto stage = ParseStage(operands[0]);
    if (!stage) {
      error = "the stage is a number from 0 to 5, not " + Quoted(operands[0]);
      return outcome;
    }
    command.stage = *stage;
  }
  if (command.kind == CommandKind::kConvert) command.inputPath = operands[0];
  if (command.kind == CommandKind::kLog && command.limit.kind == LimitKind::kNone) {
    error = "log needs one of --samples N, --time T or --continuous" + reader.SeeHelp();
    return outcome;
  }
  if (command.kind == CommandKind::kStats && command.limit.kind == LimitKind::kNone) {
    error = "stats needs one of --samples N or --time T" + reader.SeeHelp();
    return outcome;
  }
  outcome.command = command;
  return outcome;
}

}  // namespace lr51::cli
