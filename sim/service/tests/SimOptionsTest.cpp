// lr51-sim's command line: what each option sets, and one clear line for what cannot be
// carried out, before any socket is opened.

#include <gtest/gtest.h>

#include "sim/service/SimOptions.h"

namespace lr51::vbus {
namespace {

TEST(SimOptions, EachOptionSetsWhatItsHelpSays) {
  const auto outcome = ParseSimCommandLine(
      {"--instruments", "3", "--rate=8000", "--light-level", "12.5", "--serial", "00C0FFEE",
       "--unplugged", "--socket", "/tmp/x.sock", "--stats", "--log-writes", "--no-answer",
       "--short-reports", "--refuse-writes", "--refuse-startup", "--parameter-first",
       "--foreign-between", "--unknown-product"});
  ASSERT_TRUE(outcome.options) << outcome.error;
  const SimOptions& o = *outcome.options;
  EXPECT_EQ(o.instruments, 3);
  EXPECT_EQ(o.rate, 8000.0);
  EXPECT_EQ(o.light, 12.5);
  EXPECT_EQ(o.serial, 0x00C0FFEEu);
  EXPECT_EQ(o.socketPath, "/tmp/x.sock");
  EXPECT_TRUE(o.unplugged && o.stats && o.logWrites && o.noAnswer && o.shortReports &&
              o.refuseWrites && o.refuseStartup && o.parameterFirst && o.foreignBetween &&
              o.unknownProduct);
  EXPECT_FALSE(o.IsControl());

  const auto defaults = ParseSimCommandLine({});
  ASSERT_TRUE(defaults.options);
  EXPECT_EQ(defaults.options->instruments, 1);
  EXPECT_EQ(defaults.options->rate, kSimDefaultRate);
  EXPECT_EQ(defaults.options->serial, 0xFFFF0001u);
  EXPECT_TRUE(defaults.options->socketPath.empty());

  const auto control = ParseSimCommandLine({"--set-light", "40", "--instrument", "2"});
  ASSERT_TRUE(control.options) << control.error;
  EXPECT_TRUE(control.options->IsControl());
  EXPECT_EQ(control.options->controlLight, 40.0);
  EXPECT_EQ(control.options->controlInstrument, 2);
  for (const char* help : {"-h", "--help"}) {
    const auto asked = ParseSimCommandLine({"--rate", "x", help});
    ASSERT_TRUE(asked.options) << help;
    EXPECT_TRUE(asked.options->help);
  }
}

TEST(SimOptions, FaultsAConfigurationAndAForeignArrivalAreReadFromTheirWords) {
  const std::string bytes(130, 'A');
  const auto outcome =
      ParseSimCommandLine({"--refuse", "stage,measurement,parameter", "--unanswered", "read-config",
                           "--refuse", "store-startup", "--config", "date=-1,material=3",
                           "--config", "stage2=0", "--config-bytes", bytes});
  ASSERT_TRUE(outcome.options) << outcome.error;
  const SimOptions& o = *outcome.options;
  const std::vector<SimFault> faults = {
      {SimCommand::kSetStage, std::nullopt, SimCommandFault::kRefused},
      {std::nullopt, SimInterface::kMeasurement, SimCommandFault::kRefused},
      {std::nullopt, SimInterface::kParameter, SimCommandFault::kRefused},
      {SimCommand::kStoreStartup, std::nullopt, SimCommandFault::kRefused},
      {SimCommand::kReadConfig, std::nullopt, SimCommandFault::kUnanswered},
  };
  EXPECT_EQ(o.faults, faults);
  EXPECT_EQ(o.configFields, (std::vector<std::string>{"date=-1", "material=3", "stage2=0"}));
  ASSERT_TRUE(o.configBytes.has_value());
  EXPECT_EQ((*o.configBytes)[64], 0xAA);
  EXPECT_FALSE(o.IsControl());

  const auto foreign = ParseSimCommandLine({"--arrive-foreign", "046d:C52B"});
  ASSERT_TRUE(foreign.options) << foreign.error;
  EXPECT_TRUE(foreign.options->IsControl());
  EXPECT_EQ(foreign.options->controlForeign, 0x046DC52Bu);
}

TEST(SimOptions, RefusesWhatCannotBeCarriedOutWithOneClearLine) {
  const std::pair<std::vector<std::string>, std::string> rows[] = {
      {{"--verbose"}, "unknown option '--verbose' (see lr51-sim --help)"},
      {{"--stats=yes"}, "--stats takes no value (see lr51-sim --help)"},
      {{"serve"}, "unexpected argument 'serve' (see lr51-sim --help)"},
      {{"--rate"}, "--rate needs a value (see lr51-sim --help)"},
      {{"--rate", "0"}, "--rate takes a number from 1 to 20000, not '0'"},
      {{"--rate", "fast"}, "--rate takes a number from 1 to 20000, not 'fast'"},
      {{"--instruments", "17"}, "--instruments takes a whole number from 1 to 16, not '17'"},
      {{"--unplug", "1.5"}, "--unplug takes a whole number from 0 to 15, not '1.5'"},
      {{"--light-level", "-1"}, "--light-level takes a number from 0 to 65535, not '-1'"},
      {{"--serial", "1G"}, "--serial takes up to 8 hexadecimal digits, not '1G'"},
      {{"--serial", "123456789"}, "--serial takes up to 8 hexadecimal digits, not '123456789'"},
      {{"--serial", "+5"}, "--serial takes up to 8 hexadecimal digits, not '+5'"},
      {{"--serial", " 5"}, "--serial takes up to 8 hexadecimal digits, not ' 5'"},
      {{"--refuse", "stage,everything"}, "--refuse knows no 'everything' (see lr51-sim --help)"},
      {{"--unanswered", "measurement"},
       "--unanswered knows no 'measurement' (see lr51-sim --help)"},
      {{"--config", "date=soon"},
       "--config: date cannot be soon (from -2147483648 to 2147483647) (see lr51-sim --help)"},
      {{"--config", "colour=red"},
       "--config: no field colour in the configuration (see lr51-sim --help)"},
      {{"--config", "material"}, "--config: a field is given as NAME=VALUE (see lr51-sim --help)"},
      {{"--config-bytes", "00 01"},
       "--config-bytes takes the 65 bytes of an answer, 130 hexadecimal digits"},
      {{"--arrive-foreign", "046D"},
       "--arrive-foreign takes VVVV:PPPP, vendor and product id in hexadecimal, not '046D'"},
  };
  for (const auto& [args, message] : rows) {
    const auto outcome = ParseSimCommandLine(args);
    EXPECT_FALSE(outcome.options) << args[0];
    EXPECT_EQ(outcome.error, message);
  }
}

}  // namespace
}  // namespace lr51::vbus
