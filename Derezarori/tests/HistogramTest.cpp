// The histogram's bins, counts, time stamps and derived figures.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <ostream>
#include <vector>

#include "Derezarori/Histogram.h"
#include "shell/testing/ManualClock.h"

namespace lr51 {
namespace {

using namespace std::chrono;
using Values = std::vector<std::uint16_t>;

std::vector<HistogramRow> Rows(const Histogram& h) {
  std::vector<HistogramRow> rows;
  h.Snapshot(rows);
  return rows;
}

struct Counted {
  std::uint16_t value;
  std::uint64_t count;
  bool operator==(const Counted&) const = default;
};

std::vector<Counted> Counts(const Histogram& h) {
  std::vector<Counted> out;
  for (const HistogramRow& r : Rows(h)) out.push_back({r.value, r.bin.hitCount});
  return out;
}

struct BinCase {
  const char* name;
  Values readings;
  std::vector<Counted> bins;
};

void PrintTo(const BinCase& c, std::ostream* os) { *os << c.name; }

class BinsTest : public ::testing::TestWithParam<BinCase> {};

TEST_P(BinsTest, OneBinPerValueInAscendingOrder) {
  ManualClock clock;
  Histogram h(clock);
  for (std::uint16_t v : GetParam().readings) h.AddReading(v);
  EXPECT_EQ(Counts(h), GetParam().bins);
  EXPECT_EQ(h.BinCount(), GetParam().bins.size());
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, BinsTest,
    ::testing::Values(BinCase{"Empty", {}, {}},
                      BinCase{"Repeats", {7, 7, 7, 9, 7}, {{7, 4}, {9, 1}}},
                      BinCase{"Extremes", {65535, 0, 65535}, {{0, 1}, {65535, 2}}},
                      BinCase{"OutOfOrder",
                              {300, 2, 4096, 1, 300, 63, 64},
                              {{1, 1}, {2, 1}, {63, 1}, {64, 1}, {300, 2}, {4096, 1}}},
                      // Failed reads arrive as 0 and are counted like any reading.
                      BinCase{"FailedReadsAsZero", {0, 512, 0, 0}, {{0, 3}, {512, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HistogramTest, EveryValueCanHaveItsOwnBin) {
  ManualClock clock;
  Histogram h(clock);
  for (std::uint32_t v = 65536; v-- > 0;) h.AddReading(static_cast<std::uint16_t>(v));
  h.AddReading(40000);
  const std::vector<HistogramRow> rows = Rows(h);
  ASSERT_EQ(rows.size(), kMaxHistogramBins);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].value, i);
    ASSERT_EQ(rows[i].bin.hitCount, i == 40000 ? 2u : 1u);
  }
}

TEST(HistogramTest, RepeatedValueKeepsTheTimeOfItsLatestReading) {
  ManualClock clock;
  Histogram h(clock);
  const std::int64_t first = TimeStampMs(clock.Now());
  h.AddReading(512);
  h.AddReading(9);
  clock.Advance(milliseconds(1250));
  h.AddReading(512);
  EXPECT_EQ(h.Bin(512), (HistogramBin{2, first + 1250}));
  EXPECT_EQ(h.Bin(9), (HistogramBin{1, first}));
  EXPECT_EQ(h.Bin(10), std::nullopt);
}

TEST(HistogramTest, ClearEmptiesAndBinsStartAgainAtOne) {
  ManualClock clock;
  Histogram h(clock);
  for (std::uint16_t v : {5, 5, 6}) h.AddReading(v);
  h.Clear();
  EXPECT_EQ(h.BinCount(), 0u);
  EXPECT_TRUE(Rows(h).empty());
  h.AddReading(5);
  EXPECT_EQ(Counts(h), (std::vector<Counted>{{5, 1}}));
}

TEST(HistogramTest, TimeStampIsWholeMillisecondsSince1970) {
  struct Row {
    system_clock::duration sinceEpoch;
    std::int64_t ms;
  };
  const Row rows[] = {
      {system_clock::duration::zero(), 0},
      {duration_cast<system_clock::duration>(nanoseconds(999'999)), 0},
      {duration_cast<system_clock::duration>(seconds(1709618889) + microseconds(12'999)),
       1709618889012},
      // Before 1970 the earlier millisecond, as the count from 1601 is divided.
      {duration_cast<system_clock::duration>(microseconds(-1)), -1},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(TimeStampMs(system_clock::time_point(row.sinceEpoch)), row.ms)
        << row.sinceEpoch.count();
  }
}

TEST(HistogramFiguresTest, PercentageOfTheCurrentRunMayExceedHundred) {
  EXPECT_DOUBLE_EQ(Percentage(3, 400), 0.75);
  EXPECT_DOUBLE_EQ(Percentage(1, 3), 100.0 / 3.0);
  // Bins kept from an earlier run, taken against a shorter second run.
  EXPECT_DOUBLE_EQ(Percentage(5, 2), 250.0);
  EXPECT_DOUBLE_EQ(Percentage(std::numeric_limits<std::uint32_t>::max(),
                              std::numeric_limits<std::uint64_t>::max()),
                   4294967295.0 * 100.0 / 18446744073709551615.0);
}

// Regression: counts were 32 bits, so one value read 2^32 + 5 times (six days of a
// saturated signal at 8000 reports a second) showed a count of 5, and from 2^31 on the
// largest count (compared as a signed number) was another bin's.
TEST(HistogramFiguresTest, CountsBeyond32BitsStayWholeInEveryFigure) {
  constexpr std::uint64_t kBeyond = (std::uint64_t{1} << 32) + 5;
  const auto rows = [](std::vector<std::uint64_t> counts) {
    std::vector<HistogramRow> out;
    std::uint16_t v = 0;
    for (std::uint64_t c : counts) {
      HistogramRow row;
      row.value = v++;
      row.bin.hitCount = c;
      out.push_back(row);
    }
    return out;
  };
  EXPECT_EQ(LargestCount(rows({})), 0u);
  EXPECT_EQ(LargestCount(rows({3, 4096, 17})), 4096u);
  EXPECT_EQ(LargestCount(rows({0x80000000u, 10})), 0x80000000u);
  EXPECT_EQ(LargestCount(rows({10, kBeyond, 0xFFFFFFFFu})), kBeyond);
  EXPECT_DOUBLE_EQ(Percentage(kBeyond, 2 * kBeyond), 50.0);
  // The chart's series and scale are 32-bit: a larger count is held at their top.
  EXPECT_EQ(ChartValue(4095), 4095);
  EXPECT_EQ(ChartValue(0x7FFFFFFF), 0x7FFFFFFF);
  EXPECT_EQ(ChartValue(0x80000000u), 0x7FFFFFFF);
  EXPECT_EQ(ChartValue(kBeyond), 0x7FFFFFFF);
  EXPECT_EQ(NextValueMax(4095, kBeyond), 0x7FFFFFFF);
}

TEST(HistogramFiguresTest, ValueMaxFollowsTheLargestCountOnlyAbove4095) {
  struct Row {
    std::int32_t valueMax, largest, next;
  };
  const Row rows[] = {
      {4095, 0, 4095},    {4095, 4095, 4095},
      {4095, 4096, 4096}, {4096, 4095, 4096},  // stays after New and a smaller run
      {4096, 12, 4096},   {9000, 5000, 5000},  // above 4095 it follows, down too
  };
  for (const Row& row : rows) {
    EXPECT_EQ(NextValueMax(row.valueMax, row.largest), row.next)
        << row.valueMax << " " << row.largest;
  }
}

}  // namespace
}  // namespace lr51
