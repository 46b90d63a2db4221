// The paint's frames come from a kept static picture with the series drawn over it. Each
// must be pixel for pixel the picture that a fresh, uncached render gives for the same
// fields, also right after any input of the static picture has changed; and a frame in
// which none has changed must not draw the static picture again.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "chart/ArgbColor.h"
#include "chart/CGraph.h"
#include "chart/ChartPicture.h"
#include "chart/tests/SamePixels.h"

namespace lr51 {
namespace {

// The tools' settings, a series across the width, with dots so that they are covered too.
void SetUpLikeTheTools(CGraph& graph) {
  graph.resize(401, 297);
  graph.UpdateScale();
  graph.lineColor = ParseColor(QStringLiteral("#D224DBFF"));
  graph.verticalGridCount = graph.horizontalGridCount = 10;
  graph.verticalGridOn = graph.horizontalGridOn = true;
  graph.verticalGridColor = graph.horizontalGridColor = ParseColor(QStringLiteral("#aeaeae80"));
  graph.SetAxisLabels(QStringLiteral("Frames"), QStringLiteral("Data"));
  graph.xLabelBackColor = ParseColor(QStringLiteral("#CCFF00FF"));
  graph.xLabelTextColor = ParseColor(QStringLiteral("#000000FF"));
  graph.yLabelBackColor = ParseColor(QStringLiteral("#E900FFFF"));
  graph.yLabelTextColor = ParseColor(QStringLiteral("#FFFFFFFF"));
  graph.drawDots = true;
  for (std::int32_t i = 0; i < 300; ++i) graph.AppendPoint((i * 37) % 4096);
}

QImage Uncached(const CGraph& graph, qreal ratio) {
  QImage image = NewPicture(graph.size(), ratio);
  graph.Render(image);
  return image;
}

struct Change {
  const char* name;
  bool ofStaticPicture;  // false: of the series only
  std::function<void(CGraph&)> apply;
};

const Change kChanges[] = {
    {"Wider", true, [](CGraph& g) { g.resize(g.width() + 37, g.height()); }},
    {"Lower", true, [](CGraph& g) { g.resize(g.width(), g.height() - 21); }},
    {"BackgroundColor", true, [](CGraph& g) { g.backgroundColor = 0x80FFF0E0u; }},
    {"AxisColor", true, [](CGraph& g) { g.axisColor = 0xFF204080u; }},
    {"LabelFontSize", true, [](CGraph& g) { g.labelFont.setPixelSize(17); }},
    {"LabelFontWeight", true, [](CGraph& g) { g.labelFont.setBold(false); }},
    {"LabelFontFamily", true,
     [](CGraph& g) { g.labelFont.setFamily(QStringLiteral("Liberation Serif")); }},
    {"VerticalGridCount", true, [](CGraph& g) { g.verticalGridCount = 7; }},
    {"HorizontalGridCount", true, [](CGraph& g) { g.horizontalGridCount = 3; }},
    {"VerticalGridCountZero", true, [](CGraph& g) { g.verticalGridCount = 0; }},
    {"HorizontalGridCountNegative", true, [](CGraph& g) { g.horizontalGridCount = -2; }},
    {"VerticalGridOff", true, [](CGraph& g) { g.verticalGridOn = false; }},
    {"HorizontalGridOff", true, [](CGraph& g) { g.horizontalGridOn = false; }},
    {"VerticalGridColor", true, [](CGraph& g) { g.verticalGridColor = 0xC000A000u; }},
    {"HorizontalGridColor", true, [](CGraph& g) { g.horizontalGridColor = 0xC0A00000u; }},
    {"XLabel", true, [](CGraph& g) { g.xLabel = QStringLiteral("Frames of the run"); }},
    {"XLabelBackColor", true, [](CGraph& g) { g.xLabelBackColor = 0xFF00FFFFu; }},
    {"XLabelTextColor", true, [](CGraph& g) { g.xLabelTextColor = 0xFFFF0000u; }},
    {"YLabel", true, [](CGraph& g) { g.yLabel = QString(); }},
    {"YLabelBackColor", true, [](CGraph& g) { g.yLabelBackColor = 0x8000FF00u; }},
    {"YLabelTextColor", true, [](CGraph& g) { g.yLabelTextColor = 0xFF000000u; }},
    {"AxisLabels", true,
     [](CGraph& g) { g.SetAxisLabels(QStringLiteral("Value"), QStringLiteral("Count")); }},
    {"LineColor", false, [](CGraph& g) { g.lineColor = 0xFF00A0FFu; }},
    {"DotsOff", false, [](CGraph& g) { g.drawDots = false; }},
    {"DotDiameter", false, [](CGraph& g) { g.dotDiameter = 8.5f; }},
    {"Scale", false,
     [](CGraph& g) {
       g.valueMax = 9000;
       g.UpdateScale();
     }},
    {"AppendPoint", false, [](CGraph& g) { g.AppendPoint(4000); }},
    {"ClearPoints", false, [](CGraph& g) { g.ClearPoints(); }},
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

class CGraphFrameAfterAChange : public ::testing::TestWithParam<Change> {};

// The first frame after the change is the fresh render; a change of the static picture
// draws it once, a change of the series not at all, and the next frame draws nothing anew.
TEST_P(CGraphFrameAfterAChange, EqualsTheUncachedRender) {
  CGraph graph;
  SetUpLikeTheTools(graph);
  ASSERT_TRUE(SamePixels(Uncached(graph, 1.0), graph.Frame(1.0)));
  const int drawn = graph.StaticPictureDraws();
  ASSERT_EQ(1, drawn);

  GetParam().apply(graph);
  EXPECT_TRUE(SamePixels(Uncached(graph, 1.0), graph.Frame(1.0)));
  const int expected = drawn + (GetParam().ofStaticPicture ? 1 : 0);
  EXPECT_EQ(expected, graph.StaticPictureDraws());
  EXPECT_TRUE(SamePixels(Uncached(graph, 1.0), graph.Frame(1.0)));
  EXPECT_EQ(expected, graph.StaticPictureDraws()) << "a frame without a change";
}

INSTANTIATE_TEST_SUITE_P(Input, CGraphFrameAfterAChange, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) {
                           return std::string(info.param.name);
                         });

// A running series: every frame holds the newest series and nothing of the one before,
// and the static picture is drawn once for all of them.
TEST(CGraphFrame, FramesOfARunningSeriesDrawTheStaticPictureOnce) {
  CGraph graph;
  SetUpLikeTheTools(graph);
  graph.drawDots = false;
  for (int frame = 0; frame < 12; ++frame) {
    for (int i = 0; i < 25; ++i) graph.AppendPoint((frame * 911 + i * 173) % 4096);
    ASSERT_TRUE(SamePixels(Uncached(graph, 1.0), graph.Frame(1.0))) << "frame " << frame;
  }
  graph.ClearPoints();
  EXPECT_TRUE(SamePixels(Uncached(graph, 1.0), graph.Frame(1.0))) << "after ClearPoints";
  EXPECT_EQ(1, graph.StaticPictureDraws());
}

// The device pixel ratio is an input of the static picture like the size: each change of
// it draws the picture once, at the new ratio.
TEST(CGraphFrame, FollowsTheDevicePixelRatio) {
  CGraph graph;
  SetUpLikeTheTools(graph);
  int draws = 0;
  for (const qreal ratio : {1.0, 2.0, 1.5, 1.0}) {
    const QImage& frame = graph.Frame(ratio);
    EXPECT_TRUE(SamePixels(Uncached(graph, ratio), frame)) << "ratio " << ratio;
    EXPECT_EQ(graph.size(), ClientSizeOf(frame)) << "ratio " << ratio;
    EXPECT_EQ(++draws, graph.StaticPictureDraws()) << "ratio " << ratio;
  }
}

// A window without pixels has no picture; one that gets pixels again has the full one.
TEST(CGraphFrame, AWindowWithoutPixelsHasNoFrame) {
  CGraph graph;
  SetUpLikeTheTools(graph);
  ASSERT_FALSE(graph.Frame(1.0).isNull());
  graph.resize(0, 297);
  EXPECT_TRUE(graph.Frame(1.0).isNull());
  graph.resize(120, 90);
  EXPECT_TRUE(SamePixels(Uncached(graph, 1.0), graph.Frame(1.0)));
}

}  // namespace
}  // namespace lr51
