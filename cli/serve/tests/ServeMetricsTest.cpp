// What lr51 serve tells Prometheus, computed without a web server: the figures of a run
// in each shape the options give the readings, the smallest and largest since the last
// scrape, the dropped reports across a return of the instrument, and the labels.

#include <gtest/gtest.h>

#include <prometheus/text_serializer.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/serve/ServeMetrics.h"

namespace lr51::cli {
namespace {

using prometheus::ClientMetric;
using prometheus::MetricFamily;

const MetricFamily* Find(const std::vector<MetricFamily>& families, const std::string& name) {
  for (const MetricFamily& f : families) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

// The value of the one sample of a counter or gauge; none where the family is missing.
std::optional<double> Value(const std::vector<MetricFamily>& families, const std::string& name) {
  const MetricFamily* f = Find(families, name);
  if (f == nullptr || f->metric.size() != 1) return std::nullopt;
  const ClientMetric& m = f->metric[0];
  return f->type == prometheus::MetricType::Counter ? m.counter.value : m.gauge.value;
}

Reading At(std::uint8_t code, std::uint16_t value) {
  Reading r;
  r.code = code;
  r.value = value;
  return r;
}

// Readings at stage 1 (code 0x08) and 2 (0x10), one saturated, one whose code names no
// stage; the last at stage 2.
const Reading kRun[] = {At(0x00, 7), At(0x08, 1000), At(0x08, 65535), At(0x10, 500)};

struct Shape {
  const char* what;
  bool dark;
  bool levels;
  const char* summary;
  std::uint64_t count;
  double sum, min, max;
  std::optional<double> lastCorrected, lastLevel;
};

TEST(ServeMetrics, TheFiguresOfARunInEachShapeOfTheReadings) {
  // Dark readings 10 at stage 1 and 20 at stage 2; factors 10^4 and 10^5.
  DarkRecord dark;
  dark.stages[1].mean = 10;
  dark.stages[2].mean = 20;
  dark.name = "dark-0001A2B3-20250307T130509Z.json";
  const Shape shapes[] = {
      {"raw", false, false, "lr51_value", 4, 67042, 7, 65535, std::nullopt, std::nullopt},
      {"--dark", true, false, "lr51_corrected", 3, 990 + 65525 + 480, 480, 65525, 480,
       std::nullopt},
      {"--auto-range", false, true, "lr51_level", 3, 0.1 + 6.5535 + 0.005, 0.005, 6.5535,
       std::nullopt, 0.005},
      {"--dark --auto-range", true, true, "lr51_level", 3, 0.099 + 6.5525 + 0.0048, 0.0048, 6.5525,
       480, 0.0048},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    LogFormat format;
    if (shape.dark) format.dark = dark;
    if (shape.levels) format.levels = StageExponents{3, 4, 5, 6, 7, 8};
    ServeMetrics metrics("0001A2B3", false, format, "1.2.3");
    for (const Reading& r : kRun) metrics.Add(r, std::nullopt);
    const auto families = metrics.Collect();

    EXPECT_EQ(Value(families, "lr51_readings_total"), 4);
    EXPECT_EQ(Value(families, "lr51_saturated_readings_total"), 1);
    EXPECT_EQ(Value(families, "lr51_instrument_present"), 1);
    EXPECT_EQ(Value(families, "lr51_stage"), 2);
    EXPECT_EQ(Value(families, "lr51_last_value"), 500);
    EXPECT_EQ(Value(families, "lr51_last_corrected"), shape.lastCorrected);
    EXPECT_EQ(Value(families, "lr51_last_level"), shape.lastLevel);
    // The platform could not tell what it dropped: no figure rather than a 0.
    EXPECT_EQ(Find(families, "lr51_dropped_reports_total"), nullptr);

    const MetricFamily* summary = Find(families, shape.summary);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->type, prometheus::MetricType::Summary);
    for (const char* other : {"lr51_value", "lr51_corrected", "lr51_level"}) {
      if (std::string(other) != shape.summary) {
        EXPECT_EQ(Find(families, other), nullptr) << other;
      }
    }
    const ClientMetric::Summary& s = summary->metric.at(0).summary;
    EXPECT_EQ(s.sample_count, shape.count);
    EXPECT_NEAR(s.sample_sum, shape.sum, 1e-9);
    ASSERT_EQ(s.quantile.size(), 2u);
    EXPECT_EQ(s.quantile[0].quantile, 0.0);
    EXPECT_NEAR(s.quantile[0].value, shape.min, 1e-12);
    EXPECT_EQ(s.quantile[1].quantile, 1.0);
    EXPECT_NEAR(s.quantile[1].value, shape.max, 1e-12);
  }
}

// The smallest and the largest are of the readings since the scrape before; the count and
// the sum run on, so that their increase between two scrapes gives the mean.
TEST(ServeMetrics, QuantilesAreOfTheReadingsSinceTheLastScrape) {
  ServeMetrics metrics("0001A2B3", false, LogFormat{}, "1.2.3");
  metrics.Add(At(0x04, 100), std::nullopt);
  metrics.Add(At(0x04, 300), std::nullopt);
  const auto first = metrics.Collect();
  ASSERT_EQ(Find(first, "lr51_value")->metric[0].summary.quantile.size(), 2u);

  const auto none = metrics.Collect();
  const ClientMetric::Summary& empty = Find(none, "lr51_value")->metric[0].summary;
  EXPECT_TRUE(empty.quantile.empty()) << "a scrape without readings has no smallest or largest";
  EXPECT_EQ(empty.sample_count, 2u);
  EXPECT_EQ(empty.sample_sum, 400);
  EXPECT_EQ(Value(none, "lr51_last_value"), 300);

  metrics.Add(At(0x04, 200), std::nullopt);
  const auto next = metrics.Collect();
  const ClientMetric::Summary& s = Find(next, "lr51_value")->metric[0].summary;
  ASSERT_EQ(s.quantile.size(), 2u);
  EXPECT_EQ(s.quantile[0].value, 200);
  EXPECT_EQ(s.quantile[1].value, 200);
  EXPECT_EQ(s.sample_count, 3u);
  EXPECT_EQ(s.sample_sum, 600);
}

// The platform counts what it dropped since the interface was opened; the run counts
// from its first reading on, and an interface opened anew after a return adds to what
// the one before had dropped.
TEST(ServeMetrics, DroppedReportsAddUpAcrossAReturnAndPresentFollowsIt) {
  ServeMetrics metrics("0001A2B3", true, LogFormat{}, "1.2.3");
  metrics.Add(At(0x04, 1), 5);  // dropped before the run: no part of it
  EXPECT_EQ(Value(metrics.Collect(), "lr51_dropped_reports_total"), 0);
  metrics.Add(At(0x04, 1), 9);
  EXPECT_EQ(Value(metrics.Collect(), "lr51_dropped_reports_total"), 4);
  metrics.Away();
  const auto away = metrics.Collect();
  EXPECT_EQ(Value(away, "lr51_instrument_present"), 0);
  EXPECT_EQ(Value(away, "lr51_dropped_reports_total"), 4);
  metrics.Add(At(0x04, 1), 2);
  metrics.Add(At(0x04, 1), 3);
  const auto back = metrics.Collect();
  EXPECT_EQ(Value(back, "lr51_instrument_present"), 1);
  EXPECT_EQ(Value(back, "lr51_dropped_reports_total"), 5);
  EXPECT_EQ(Value(back, "lr51_readings_total"), 4);
}

// As the text format has it: the serial number on every sample of the instrument,
// simulated="true" only where lr51-sim serves it, the version on the info metric alone.
TEST(ServeMetrics, LabelsInTheTextFormat) {
  for (const bool simulated : {true, false}) {
    ServeMetrics metrics("0001A2B3", simulated, LogFormat{}, "1.2.3");
    metrics.Add(At(0x04, 42), std::nullopt);
    const std::string text = prometheus::TextSerializer().Serialize(metrics.Collect());
    const std::string labels =
        simulated ? R"({serial="0001A2B3",simulated="true"})" : R"({serial="0001A2B3"})";
    for (const std::string& line : std::vector<std::string>{
             "lr51_build_info{version=\"1.2.3\"} 1\n", "lr51_readings_total" + labels + " 1\n",
             "lr51_instrument_present" + labels + " 1\n", "lr51_last_value" + labels + " 42\n",
             "lr51_value_count" + labels + " 1\n"}) {
      EXPECT_NE(text.find(line), std::string::npos) << line << " not in\n" << text;
    }
  }
}

}  // namespace
}  // namespace lr51::cli
