// The numbers on lr51 plot's axes.

#include <gtest/gtest.h>

#include "cli/plot/AxisTicks.h"

namespace lr51::plot {
namespace {

std::vector<std::string> Labels(const Axis& axis) {
  std::vector<std::string> labels;
  for (const Tick& t : axis.ticks) labels.push_back(t.label);
  return labels;
}

TEST(AxisTicks, StepsOfOneTwoOrFiveTimesAPowerOfTen) {
  const struct {
    double low, high;
    int most;
    std::vector<std::string> labels;
  } cases[] = {
      {0, 12, 11, {"0", "2", "4", "6", "8", "10", "12"}},
      {2961, 3118, 9, {"2960", "2980", "3000", "3020", "3040", "3060", "3080", "3100", "3120"}},
      {20, 21, 9, {"20.0", "20.2", "20.4", "20.6", "20.8", "21.0"}},
      {0, 0.05, 6, {"0.00", "0.01", "0.02", "0.03", "0.04", "0.05"}},
      {-2.5, 2.5, 6, {"-3", "-2", "-1", "0", "1", "2", "3"}},
      {0, 65535, 9, {"0", "10000", "20000", "30000", "40000", "50000", "60000", "70000"}},
      {7, 7, 5, {"6.0", "6.5", "7.0", "7.5", "8.0"}},  // one value: an axis around it
  };
  for (const auto& c : cases) {
    const Axis axis = LinearAxis(c.low, c.high, c.most);
    EXPECT_EQ(Labels(axis), c.labels) << c.low << " .. " << c.high;
    EXPECT_LE(axis.low, std::min(c.low, c.high));
    EXPECT_GE(axis.high, std::max(c.low, c.high));
    EXPECT_LE(static_cast<int>(axis.ticks.size()), std::max(c.most, 2) + 1);
  }
}

TEST(AxisTicks, DecadesAndTheUnitOfTime) {
  const Axis decades = DecadeAxis(4.8e-5, 51.8);
  EXPECT_EQ(Labels(decades), (std::vector<std::string>{"1e-5", "1e-4", "1e-3", "1e-2", "1e-1",
                                                       "1e0", "1e1", "1e2"}));
  EXPECT_EQ(Labels(DecadeAxis(20, 20)), (std::vector<std::string>{"1e1", "1e2"}));
  EXPECT_EQ(TimeUnitFor(119).name, "s");
  EXPECT_EQ(TimeUnitFor(120).name, "min");
  EXPECT_EQ(TimeUnitFor(7199).name, "min");
  EXPECT_EQ(TimeUnitFor(86400).name, "h");
  EXPECT_EQ(TimeUnitFor(86400).seconds, 3600);
}

}  // namespace
}  // namespace lr51::plot
