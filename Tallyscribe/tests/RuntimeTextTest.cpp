// The runtime field's reading rules and the spin's clamp.
#include <gtest/gtest.h>

#include <limits>

#include "Tallyscribe/RuntimeText.h"

namespace lr51 {
namespace {

TEST(ParseRuntimeText, DecimalIntegerRules) {
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  struct Row {
    const char* text;
    std::int32_t seconds;
  };
  const Row rows[] = {
      {"", 0},
      {"1", 1},
      {"500", 500},
      {"007", 7},
      {"  12", 12},
      {"\t+8", 8},
      {"-3", -3},
      {"12ab", 12},
      {"abc", 0},
      {"- 5", 0},
      {"2147483647", kMax},
      {"2147483648", kMax},
      {"99999999999999999999", kMax},
      {"-2147483648", kMin},
      {"-99999999999", kMin},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ParseRuntimeText(QString::fromLatin1(row.text)), row.seconds)
        << '"' << row.text << '"';
  }
}

TEST(StepRuntime, StepHeldToZeroToHundred) {
  struct Row {
    std::int32_t before;
    int step;
    std::int32_t after;
  };
  const Row rows[] = {
      {5, +1, 6},
      {5, -1, 4},
      {100, +1, 100},
      {0, -1, 0},
      {500, +1, 100},
      {500, -1, 100},
      {-3, +1, 0},
      {99, +1, 100},
      {std::numeric_limits<std::int32_t>::max(), +1, 100},
      {std::numeric_limits<std::int32_t>::min(), -1, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(StepRuntime(row.before, row.step), row.after) << row.before << " " << row.step;
  }
}

}  // namespace
}  // namespace lr51
