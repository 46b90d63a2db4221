// CGraph's state without painting: values after construction, scale, captions, the series
// kept within the width.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <cstdint>
#include <vector>

#include "chart/CGraph.h"
#include "shell/testing/CPaintCounter.h"

namespace lr51 {
namespace {

// The owners set only what differs from these, so every one of them is load-bearing.
TEST(CGraphConstruction, FieldsHoldTheirInitialValues) {
  const CGraph graph;
  EXPECT_TRUE(graph.Points().empty());
  EXPECT_EQ(0xFFFFFFFFu, graph.backgroundColor);
  EXPECT_EQ(0xFF0000FFu, graph.lineColor);
  EXPECT_EQ(0xFFC0C0C0u, graph.axisColor);
  EXPECT_EQ(QStringLiteral("Arial"), graph.labelFont.family());
  EXPECT_EQ(12, graph.labelFont.pixelSize());
  EXPECT_TRUE(graph.labelFont.bold());
  EXPECT_EQ(1, graph.verticalGridCount);
  EXPECT_EQ(1, graph.horizontalGridCount);
  EXPECT_FALSE(graph.verticalGridOn);
  EXPECT_FALSE(graph.horizontalGridOn);
  EXPECT_EQ(0x64C0C0C0u, graph.verticalGridColor);
  EXPECT_EQ(0x64C0C0C0u, graph.horizontalGridColor);
  EXPECT_DOUBLE_EQ(0.1, graph.scale);
  EXPECT_EQ(4095, graph.valueMax);
  EXPECT_EQ(QStringLiteral("X-Axis"), graph.xLabel);
  EXPECT_EQ(0xFFC0C0C0u, graph.xLabelBackColor);
  EXPECT_EQ(0xFFFFFFFFu, graph.xLabelTextColor);
  EXPECT_EQ(QStringLiteral("Y-Axis"), graph.yLabel);
  EXPECT_EQ(0xFFC0C0C0u, graph.yLabelBackColor);
  EXPECT_EQ(0xFFFFFFFFu, graph.yLabelTextColor);
  EXPECT_FALSE(graph.drawDots);
  EXPECT_FLOAT_EQ(5.0f, graph.dotDiameter);
  EXPECT_TRUE(graph.testAttribute(Qt::WA_OpaquePaintEvent));
}

TEST(CGraphScale, FollowsTheClientHeightOnlyWhenAsked) {
  CGraph graph;
  graph.resize(300, 400);
  graph.UpdateScale();
  EXPECT_DOUBLE_EQ(385.0 / 4095.0, graph.scale);

  graph.resize(300, 800);  // a resize alone keeps the old scale
  EXPECT_DOUBLE_EQ(385.0 / 4095.0, graph.scale);
  graph.valueMax = 8000;
  graph.UpdateScale();
  EXPECT_DOUBLE_EQ(785.0 / 8000.0, graph.scale);
}

// Regression: a zero valueMax divided by zero and put an infinite scale into every paint.
TEST(CGraphScale, NonPositiveValueMaxKeepsTheScale) {
  CGraph graph;
  graph.resize(300, 400);
  graph.UpdateScale();
  for (const std::int32_t bad : {0, -4095}) {
    graph.valueMax = bad;
    graph.UpdateScale();
    EXPECT_DOUBLE_EQ(385.0 / 4095.0, graph.scale) << "valueMax " << bad;
  }
}

TEST(CGraphCaptions, SetAxisLabelsTakesXThenY) {
  CGraph graph;
  graph.SetAxisLabels(QStringLiteral("Frames"), QStringLiteral("Data"));
  EXPECT_EQ(QStringLiteral("Frames"), graph.xLabel);
  EXPECT_EQ(QStringLiteral("Data"), graph.yLabel);
}

std::vector<std::int32_t> Range(std::int32_t first, std::int32_t count) {
  std::vector<std::int32_t> values;
  for (std::int32_t v = first; v < first + count; ++v) values.push_back(v);
  return values;
}

TEST(CGraphSeries, EightHundredPixelsHold785PointsAndDropTheOldest) {
  CGraph graph;
  graph.resize(800, 300);
  for (std::int32_t v = 0; v < 785; ++v) graph.AppendPoint(v);
  EXPECT_EQ(Range(0, 785), graph.Points());
  graph.AppendPoint(785);
  EXPECT_EQ(Range(1, 785), graph.Points());
}

// After the chart shrinks, at most one value goes per append: the series keeps its length.
TEST(CGraphSeries, KeepsItsLengthAfterTheChartShrinks) {
  CGraph graph;
  graph.resize(800, 300);
  for (std::int32_t v = 0; v < 785; ++v) graph.AppendPoint(v);
  graph.resize(400, 300);
  for (std::int32_t v = 785; v < 795; ++v) graph.AppendPoint(v);
  EXPECT_EQ(Range(10, 785), graph.Points());
}

TEST(CGraphSeries, ANarrowChartNeverDrops) {
  CGraph graph;
  graph.resize(14, 300);
  for (std::int32_t v = 0; v < 100; ++v) graph.AppendPoint(v);
  EXPECT_EQ(Range(0, 100), graph.Points());
  graph.ClearPoints();
  EXPECT_TRUE(graph.Points().empty());
}

}  // namespace
}  // namespace lr51

namespace lr51 {
namespace {

using testing::CPaintCounter;

// Requests faster than a screen shows frames are painted at most once a frame period, and
// the last one is never lost.
TEST(CGraphRepaint, RequestsWithinAFramePeriodBecomeOnePaint) {
  CGraph chart;
  chart.resize(120, 90);
  chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
  CPaintCounter counter;
  chart.installEventFilter(&counter);
  QTest::qWait(2 * CGraph::kFramePeriod.count());

  int requests = 0;
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < CGraph::kFramePeriod / 2) {
    chart.RequestRepaint();
    QCoreApplication::processEvents();
    ++requests;
  }
  ASSERT_GT(requests, 10);
  // Half a period of requests: the first is painted at once, the rest wait together
  // (each request would be a paint of its own without the limit).
  EXPECT_LE(counter.paints, 2);
  QTest::qWait(4 * CGraph::kFramePeriod.count());
  EXPECT_GE(counter.paints, 2);  // the last request was painted
  EXPECT_LE(counter.paints, 3);
}

}  // namespace
}  // namespace lr51
