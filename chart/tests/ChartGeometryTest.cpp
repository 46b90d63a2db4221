// The chart's geometry without a window: where values, points and grid lines lie, and when the
// series drops its oldest value.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "chart/ChartGeometry.h"

namespace lr51 {
namespace {

TEST(ChartScale, PutsValueMaxOnTheTopOfTheAxisAndZeroOnTheBottom) {
  const double scale = ScaleFor(400, 4095).value();
  EXPECT_DOUBLE_EQ(385.0 / 4095.0, scale);
  EXPECT_FLOAT_EQ(5.0f, ValueY(4095, scale, 400));
  EXPECT_FLOAT_EQ(390.0f, ValueY(0, scale, 400));
}

TEST(ChartScale, NonPositiveValueMaxHasNoScale) {
  EXPECT_FALSE(ScaleFor(400, 0).has_value());
  EXPECT_FALSE(ScaleFor(400, -1).has_value());
}

struct ValueCase {
  std::int32_t value;
  float y;  // client height 400, valueMax 4095
};

// Nothing is clamped: above valueMax lies above the frame, negative below the axis.
TEST(ChartValueY, FollowsTheScaleOutsideTheFrameToo) {
  const double scale = ScaleFor(400, 4095).value();
  const ValueCase rows[] = {{4095, 5.0f},
                            {0, 390.0f},
                            {1365, 390.0f - 1365.0f * 385.0f / 4095.0f},
                            {8190, -380.0f},
                            {-4095, 775.0f}};
  for (const ValueCase& row : rows) {
    EXPECT_NEAR(row.y, ValueY(row.value, scale, 400), 1e-3) << "value " << row.value;
  }
  const float top = ValueY(std::numeric_limits<std::int32_t>::max(), scale, 400);
  EXPECT_LT(top, -2.0e8f);
}

TEST(ChartPointX, SpreadsThePointsFromTheAxisWithStepWidthOverCount) {
  // w = 210: the horizontal axis runs from 5 to 200, the step is 200 / n.
  EXPECT_FLOAT_EQ(5.0f, PointX(0, 2, 210));
  EXPECT_FLOAT_EQ(105.0f, PointX(1, 2, 210));
  EXPECT_FLOAT_EQ(155.0f, PointX(3, 4, 210));  // one step less 5 before the axis end
}

TEST(ChartGrid, VerticalLinesCountFromZeroAndEndOnTheAxisEnd) {
  EXPECT_FLOAT_EQ(20.0f, VerticalGridX(1, 10, 210));
  EXPECT_FLOAT_EQ(200.0f, VerticalGridX(10, 10, 210));
  EXPECT_FLOAT_EQ(200.0f, VerticalGridX(1, 1, 210));
}

TEST(ChartGrid, HorizontalLinesStartAtTheTopAndMissTheAxis) {
  // h = 410: the plot is 400 high, the axis at y = 400.
  EXPECT_FLOAT_EQ(5.0f, HorizontalGridY(1, 4, 410));
  EXPECT_FLOAT_EQ(105.0f, HorizontalGridY(2, 4, 410));
  EXPECT_FLOAT_EQ(305.0f, HorizontalGridY(4, 4, 410));
  EXPECT_FLOAT_EQ(5.0f, HorizontalGridY(1, 1, 410));
}

TEST(ChartSeries, OneVertexPerValueAtItsPlace) {
  const double scale = ScaleFor(400, 4095).value();
  const auto vertices = SeriesPolyline({4095, 0, 8190}, scale, 310, 400);
  ASSERT_EQ(3u, vertices.size());
  EXPECT_DOUBLE_EQ(5.0, vertices[0].x());
  EXPECT_DOUBLE_EQ(5.0, vertices[0].y());
  EXPECT_DOUBLE_EQ(105.0, vertices[1].x());
  EXPECT_DOUBLE_EQ(390.0, vertices[1].y());
  EXPECT_DOUBLE_EQ(205.0, vertices[2].x());
  EXPECT_NEAR(-380.0, vertices[2].y(), 1e-3);
  EXPECT_TRUE(SeriesPolyline({}, scale, 310, 400).empty());
}

struct HoldCase {
  int width;
  std::size_t held;
  bool drops;
};

TEST(ChartSeriesLimit, DropsTheOldestOnlyWhenTheWidthIsFull) {
  const HoldCase rows[] = {
      {800, 784, false}, {800, 785, true}, {800, 786, true},  // 785 fit into 800 pixels
      {800, 0, false},   {15, 0, false},   {15, 1, true},     // limit 0 keeps one value
      {14, 1000, false}, {0, 5, false},                       // too narrow: never drops
  };
  for (const HoldCase& row : rows) {
    EXPECT_EQ(row.drops, DropsOldest(PointLimit(row.width), row.held))
        << "width " << row.width << ", held " << row.held;
  }
  EXPECT_EQ(785, PointLimit(800));
  EXPECT_EQ(-1, PointLimit(14));
}

}  // namespace
}  // namespace lr51
