#pragma once
// A program's command line read with CLI11, set up the way both programs of the suite
// want it: CLI11 takes the words apart and the program words every refusal itself, one
// line in its own style. CLI11 refuses nothing: an unknown option, a stray word, an
// option without its value and a switch given a value are all kept for the program to
// name.

#include <CLI/CLI.hpp>
#include <deque>
#include <string>
#include <vector>

namespace lr51 {

class CommandLine {
 public:
  CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  CLI::App& Top() { return app_; }
  const CLI::App& Top() const { return app_; }

  // A command of its own ("lr51 log ..."). At most one is given; the options of the top
  // level are accepted before and after it.
  CLI::App* AddCommand(const std::string& name);

  // A switch, given or not.
  static CLI::Option* AddSwitch(CLI::App& on, const std::string& names);
  // An option with one value, each time it is given.
  static CLI::Option* AddValue(CLI::App& on, const std::string& names);

  // Reads `args` (without the program's name). False, with CLI11's own words, only for
  // what the set-up above should have made impossible.
  bool Parse(const std::vector<std::string>& args, std::string& error);

  // After Parse: the command given, or null.
  CLI::App* Command() const;
  // The operands of `on` (the top level or a command), in order: the words that are no
  // options, and for the command given (or the top level, when none was) every word
  // after "--".
  std::vector<std::string> Operands(const CLI::App* on) const;
  // The words that look like options but are none of those declared where they stand,
  // in the order given, without a value attached with "=".
  std::vector<std::string> Unknown() const;

  static bool Given(const CLI::Option* option) { return option->count() > 0; }
  // The value given last: a later option overrides an earlier one. Empty if none.
  static std::string LastValue(const CLI::Option* option);
  // Given last without its value ("--samples" at the end, "--samples=").
  static bool ValueMissing(const CLI::Option* option);
  // A switch given a value ("--json=yes").
  static bool ValueGiven(const CLI::Option* switchOption);

 private:
  CLI::Option* AddOperands(CLI::App& on);

  CLI::App app_;
  std::deque<std::pair<const CLI::App*, std::vector<std::string>>> operands_;
  std::vector<std::string> afterMarker_;
};

}  // namespace lr51
