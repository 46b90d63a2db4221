// Statistics per stage: Welford's running mean and spread against the two-pass result,
// where summing squares would lose the spread of large raw values.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cli/shared/StageStats.h"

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
  stats.Add(0x04, 7);      // stage 0, a single reading: no deviation
  stats.Add(0x00, 0);      // a code that names no stage
  stats.Add(0x0C, 9);      // two bits: no stage either
  stats.Add(0x80, 65535);  // stage 5, saturated
  stats.Add(0x80, 65534);
  EXPECT_EQ(stats.Csv(LineEnd::kLf),
            "stage,count,min,max,mean,stddev,peak_to_peak,saturated\n"
            "0,1,7,7,7.000,,0,0\n"
            "2,2,100,104,102.000,2.828,4,0\n"
            "5,2,65534,65535,65534.500,0.707,1,1\n"
            ",2,0,9,4.500,6.364,9,0\n");
  EXPECT_EQ(stats.Csv(LineEnd::kCrLf),
            "stage,count,min,max,mean,stddev,peak_to_peak,saturated\r\n"
            "0,1,7,7,7.000,,0,0\r\n"
            "2,2,100,104,102.000,2.828,4,0\r\n"
            "5,2,65534,65535,65534.500,0.707,1,1\r\n"
            ",2,0,9,4.500,6.364,9,0\r\n");
}

// With a dark record the figures are of the readings less the stage's dark reading,
// whole readings no more; a saturated reading stays saturated whatever was subtracted.
TEST(StageStats, DarkReadingsAreSubtractedPerStageAndNamed) {
  StatsDark dark;
  dark.offsets = {10.25, 0, 5, 0, 0, 100};
  dark.record = "dark-0001A2B3-20240305T070000Z.json";
  StageStats stats;
  for (const std::uint16_t v : {20, 21}) stats.Add(0x04, v, dark.offsets[0]);
  stats.Add(0x80, 65535, dark.offsets[5]);
  stats.Add(0x00, 9);
  EXPECT_EQ(stats.Csv(LineEnd::kLf, &dark),
            "stage,count,min,max,mean,stddev,peak_to_peak,saturated,dark,dark_record\n"
            "0,2,9.750,10.750,10.250,0.707,1.000,0,10.250,dark-0001A2B3-20240305T070000Z.json\n"
            "5,1,65435.000,65435.000,65435.000,,0.000,1,100.000,"
            "dark-0001A2B3-20240305T070000Z.json\n"
            ",1,9,9,9.000,,0,0,,\n");
  const Json rows = stats.JsonRows(&dark);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["min"], 9.75);
  EXPECT_EQ(rows[0]["dark"], 10.25);
  EXPECT_EQ(rows[1]["saturated"], 1);
  EXPECT_TRUE(rows[2]["dark"].is_null());
  // Without one, figures of whole readings stay whole numbers in JSON.
  EXPECT_EQ(JsonText(StageStats().JsonRows()), "[]\n");
  StageStats plain;
  plain.Add(0x04, 7);
  const std::string text = JsonText(plain.JsonRows());
  EXPECT_NE(text.find("\"min\": 7,"), std::string::npos) << text;
}

}  // namespace
}  // namespace lr51::cli
