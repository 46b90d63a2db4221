#include "cmdline/CommandLine.h"

#include <algorithm>

namespace lr51 {
namespace {

constexpr char kMarker[] = "--";
constexpr char kSwitchValue[] = "true";

}  // namespace

CommandLine::CommandLine() {
  // The programs have help texts of their own.
  app_.set_help_flag();
  app_.allow_extras();
  app_.require_subcommand(0, 1);
  AddOperands(app_);
}

CLI::Option* CommandLine::AddOperands(CLI::App& on) {
  std::vector<std::string>& words = operands_.emplace_back(&on, std::vector<std::string>{}).second;
  return on.add_option("operands", words);
}

CLI::App* CommandLine::AddCommand(const std::string& name) {
  CLI::App* command = app_.add_subcommand(name);
  command->set_help_flag();
  command->allow_extras();
  command->fallthrough();
  AddOperands(*command);
  return command;
}

CLI::Option* CommandLine::AddSwitch(CLI::App& on, const std::string& names) {
  return on.add_flag(names)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

CLI::Option* CommandLine::AddValue(CLI::App& on, const std::string& names) {
  // One value at most, so that a missing one is seen as such instead of CLI11 refusing
  // the whole line; never more, so that the next word is left for what follows.
  return on.add_option(names)->expected(0, 1)->allow_extra_args(false)->multi_option_policy(
      CLI::MultiOptionPolicy::TakeAll);
}

bool CommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
  // "--" is taken here, not by CLI11: once an option with a value has been read before
  // it, CLI11 2.1 hands the words after it to the top level as unknown ones.
  const auto marker = std::find(args.begin(), args.end(), kMarker);
  afterMarker_.assign(marker == args.end() ? marker : marker + 1, args.end());
  // CLI11 takes the words last first. It reads "--samples=" as "--samples" and takes
  // the next word for its value: an empty value is made a word of its own.
  std::vector<std::string> words;
  for (auto word = std::make_reverse_iterator(marker); word != args.rend(); ++word) {
    if (word->size() > 3 && word->rfind("--", 0) == 0 && word->back() == '=') {
      words.emplace_back();
      words.push_back(word->substr(0, word->size() - 1));
    } else {
      words.push_back(*word);
    }
  }
  try {
    app_.parse(words);
  } catch (const CLI::ParseError& e) {
    error = e.what();
    return false;
  }
  return true;
}

CLI::App* CommandLine::Command() const {
  const auto given = app_.get_subcommands();
  return given.empty() ? nullptr : given.front();
}

std::vector<std::string> CommandLine::Operands(const CLI::App* on) const {
  std::vector<std::string> words;
  for (const auto& [owner, operands] : operands_) {
    if (owner == on) words = operands;
  }
  const CLI::App* command = Command();
  if (on == (command != nullptr ? command : &app_)) {
    words.insert(words.end(), afterMarker_.begin(), afterMarker_.end());
  }
  return words;
}

std::vector<std::string> CommandLine::Unknown() const {
  std::vector<std::string> words = app_.remaining(true);
  for (std::string& word : words) {
    if (word.rfind("--", 0) == 0) word = word.substr(0, word.find('='));
  }
  return words;
}

std::string CommandLine::LastValue(const CLI::Option* option) {
  const auto& values = option->results();
  return values.empty() ? std::string() : values.back();
}

bool CommandLine::ValueMissing(const CLI::Option* option) {
  return Given(option) && LastValue(option).empty();
}

bool CommandLine::ValueGiven(const CLI::Option* switchOption) {
  const auto& values = switchOption->results();
  return std::any_of(values.begin(), values.end(),
                     [](const std::string& v) { return v != kSwitchValue; });
}

}  // namespace lr51
