// Statistics per stage: Welford's running mean and spread against the two-pass result,
// where summing squares would lose the spread of large raw values.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cli/StageStats.h"

namespace lr51::cli {
namespace {

double TwoPassDeviation(const std::vector<std::uint16_t>& values) {
  double mean = 0;
  for (auto v : values) mean += v;
  mean /= static_cast<double>(values.size());
  double sum = 0;
  for (auto v : values) sum += (v - mean) * (v - mean);
  return std::sqrt(sum / static_cast<double>(values.size() - 1));
}

TEST(StageStats, WelfordMatchesTwoPassAlsoNearTheTopOfTheRange) {
  const std::vector<std::vector<std::uint16_t>> cases = {
      {2, 4, 4, 4, 5, 5, 7, 9},
      {65534, 65535, 65534, 65535, 65535},  // tiny spread on large values
      {0, 65535},
  };
  for (const auto& values : cases) {
    RunningStats s;
    for (auto v : values) s.Add(v);
    ASSERT_TRUE(s.StandardDeviation());
    EXPECT_NEAR(*s.StandardDeviation(), TwoPassDeviation(values), 1e-9);
  }
  // A million readings alternating around 60000: the spread is 0.5000..., not noise.
  RunningStats big;
  for (int i = 0; i < 1'000'000; ++i) big.Add(static_cast<std::uint16_t>(60000 + (i % 2)));
  EXPECT_NEAR(big.mean, 60000.5, 1e-9);
  EXPECT_NEAR(*big.StandardDeviation(), 0.50000025, 1e-7);
}

TEST(StageStats, RowsPerStageInStageOrderAndReadingsWithoutStageLast) {
  StageStats stats;
  stats.Add(0x10, 100);  // stage 2
  stats.Add(0x10, 104);
  stats.Add(0x04, 7);  // stage 0, a single reading: no deviation
  stats.Add(0x00, 0);  // a code that names no stage
  stats.Add(0x0C, 9);  // two bits: no stage either
  EXPECT_EQ(stats.Csv(LineEnd::kLf),
            "stage,count,min,max,mean,stddev,peak_to_peak\n"
            "0,1,7,7,7.000,,0\n"
            "2,2,100,104,102.000,2.828,4\n"
            ",2,0,9,4.500,6.364,9\n");
  EXPECT_EQ(stats.Csv(LineEnd::kCrLf),
            "stage,count,min,max,mean,stddev,peak_to_peak\r\n"
            "0,1,7,7,7.000,,0\r\n"
            "2,2,100,104,102.000,2.828,4\r\n"
            ",2,0,9,4.500,6.364,9\r\n");
}

}  // namespace
}  // namespace lr51::cli
