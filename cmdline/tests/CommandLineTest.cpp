// What CLI11 would otherwise do on its own: refuse a line outright, or misplace words.
// Each case is a line a user types and where its words must end up.

#include <gtest/gtest.h>

#include "cmdline/CommandLine.h"

namespace lr51 {
namespace {

using Words = std::vector<std::string>;

// A program with one top-level option and one command, as both programs of the suite
// are built.
struct Program {
  CommandLine line;
  CLI::Option* serial = CommandLine::AddValue(line.Top(), "--serial");
  CLI::App* convert = line.AddCommand("convert");
  CLI::Option* output = CommandLine::AddValue(*convert, "-o,--output");
  CLI::Option* json = CommandLine::AddSwitch(*convert, "--json");

  explicit Program(const Words& args) {
    std::string error;
    EXPECT_TRUE(line.Parse(args, error)) << error;
  }
};

TEST(CommandLine, EveryWordAfterTheMarkerIsAnOperandOfTheCommand) {
  // CLI11 hands "-odd.csv" to the top level as an unknown option once -o has taken a
  // value before the marker.
  const Program p({"convert", "-o", "out.csv", "--", "-odd.csv", "--json"});
  EXPECT_EQ(p.line.Command(), p.convert);
  EXPECT_EQ(p.line.Operands(p.convert), (Words{"-odd.csv", "--json"}));
  EXPECT_EQ(p.line.Unknown(), Words{});
  EXPECT_EQ(CommandLine::LastValue(p.output), "out.csv");
  EXPECT_FALSE(CommandLine::Given(p.json));
}

TEST(CommandLine, TopLevelOptionsStandBeforeOrAfterTheCommand) {
  for (const Words& args :
       {Words{"--serial", "1a", "convert", "f"}, Words{"convert", "--serial", "1a", "f"},
        Words{"convert", "f", "--serial=1a"}}) {
    const Program p(args);
    EXPECT_EQ(p.line.Command(), p.convert) << args[0];
    EXPECT_EQ(CommandLine::LastValue(p.serial), "1a") << args[0];
    EXPECT_EQ(p.line.Operands(p.convert), Words{"f"}) << args[0];
    EXPECT_EQ(p.line.Operands(&p.line.Top()), Words{}) << args[0];
  }
}

TEST(CommandLine, WhatCli11WouldRefuseIsKeptForTheProgramToName) {
  {
    const Program p({"convert", "f", "-o"});
    EXPECT_TRUE(CommandLine::ValueMissing(p.output));
  }
  {
    const Program p({"convert", "--output=", "f"});
    EXPECT_TRUE(CommandLine::ValueMissing(p.output));
    EXPECT_EQ(p.line.Operands(p.convert), Words{"f"});
  }
  {
    // The value is never taken from the next option.
    const Program p({"convert", "-o", "--json", "f"});
    EXPECT_TRUE(CommandLine::ValueMissing(p.output));
    EXPECT_TRUE(CommandLine::Given(p.json));
  }
  {
    const Program p({"convert", "--json=yes", "f"});
    EXPECT_TRUE(CommandLine::ValueGiven(p.json));
  }
  {
    const Program p({"convert", "--json", "--rate=5", "-x", "f", "g"});
    EXPECT_FALSE(CommandLine::ValueGiven(p.json));
    EXPECT_EQ(p.line.Unknown(), (Words{"--rate", "-x"}));
    EXPECT_EQ(p.line.Operands(p.convert), (Words{"f", "g"}));
  }
  {
    // A later value overrides an earlier one; "-" is an operand, not an option.
    const Program p({"convert", "-o", "a", "-ob", "-"});
    EXPECT_EQ(CommandLine::LastValue(p.output), "b");
    EXPECT_EQ(p.line.Operands(p.convert), Words{"-"});
  }
  {
    const Program p({"measure", "convert"});
    EXPECT_EQ(p.line.Operands(&p.line.Top()), Words{"measure"});
    EXPECT_EQ(p.line.Command(), p.convert);
  }
}

}  // namespace
}  // namespace lr51
