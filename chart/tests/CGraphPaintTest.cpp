// The chart's picture, rendered offscreen by the same routine the paint uses and read back
// pixel by pixel. Antialiasing spreads a line over neighbouring pixels, so lines are found by
// the colour they add, not by exact pixel values.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <cstdint>
#include <vector>

#include "chart/ArgbColor.h"
#include "chart/CGraph.h"
#include "chart/ChartGeometry.h"
#include "chart/ChartPicture.h"
#include "chart/tests/SamePixels.h"

namespace lr51 {
namespace {

// The picture as the paint builds it, before it goes onto the window at (2, 2).
QImage RenderOf(const CGraph& graph) {
  QImage image(graph.size(), kPictureFormat);
  graph.Render(image);
  return image;
}

// The series is pure blue on white and grey, so blue minus red is what it adds.
int Blueness(QRgb pixel) { return qBlue(pixel) - qRed(pixel); }
int Greenness(QRgb pixel) { return qGreen(pixel) - qRed(pixel); }

// A chart with the values appended and its scale taken from its height.
void Fill(CGraph& graph, int w, int h, const std::vector<std::int32_t>& values) {
  graph.resize(w, h);
  graph.UpdateScale();
  for (const std::int32_t v : values) graph.AppendPoint(v);
}

// The blue-weighted mean of the pixel centres of one column: where the line crosses it.
double LineRowAt(const QImage& image, int x) {
  double weight = 0;
  double sum = 0;
  for (int y = 0; y < image.height(); ++y) {
    const int b = Blueness(image.pixel(x, y));
    if (b <= 0) continue;
    weight += b;
    sum += b * (y + 0.5);
  }
  return weight > 0 ? sum / weight : -1;
}

bool ColumnHasBlue(const QImage& image, int x) {
  for (int y = 0; y < image.height(); ++y) {
    if (Blueness(image.pixel(x, y)) > 40) return true;
  }
  return false;
}

int CountPixels(const QImage& image, bool (*test)(QRgb)) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += test(image.pixel(x, y)) ? 1 : 0;
  }
  return count;
}

struct RowCase {
  std::int32_t value;
  double y;  // 300 x 400 chart, valueMax 4095
};

// valueMax lies on the top end of the vertical axis (y = 5 in the picture, before the 2-pixel
// offset onto the window) and 0 on the horizontal axis.
TEST(CGraphPaint, ValueLandsOnItsRow) {
  const RowCase rows[] = {{4095, 5.0}, {0, 390.0}, {1365, 390.0 - 1365.0 * 385.0 / 4095.0}};
  for (const RowCase& row : rows) {
    CGraph graph;
    Fill(graph, 300, 400, {row.value, row.value});
    EXPECT_NEAR(row.y, LineRowAt(RenderOf(graph), 100), 0.3) << "value " << row.value;
  }
}

struct SpanCase {
  std::vector<std::int32_t> values;
  int firstColumn;  // -1: no series drawn
  int lastColumn;
};

// 310 pixels wide: step 300 / n from x = 5, the line ends on the last point.
TEST(CGraphPaint, SeriesSpansFromTheAxisToTheLastPoint) {
  const SpanCase rows[] = {
      {{}, -1, -1},
      {{2000}, -1, -1},        // one value is no segment
      {{2000, 2000}, 5, 155},  // one segment, 5 to 5 + W / 2
      {{2000, 2000, 2000}, 5, 205},
  };
  for (const SpanCase& row : rows) {
    CGraph graph;
    Fill(graph, 310, 400, row.values);
    const QImage image = RenderOf(graph);
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
      if (!ColumnHasBlue(image, x)) continue;
      if (first < 0) first = x;
      last = x;
    }
    EXPECT_NEAR(row.firstColumn, first, 1) << row.values.size() << " values";
    EXPECT_NEAR(row.lastColumn, last, 1) << row.values.size() << " values";
  }
}

// Dots sit at the start of each segment: three values give two, the last point has none.
TEST(CGraphPaint, DotsMarkTheStartOfEachSegment) {
  for (const bool dots : {true, false}) {
    CGraph graph;
    Fill(graph, 310, 400, {2000, 2000, 2000});
    graph.drawDots = dots;
    graph.dotDiameter = 9.0f;
    const QImage image = RenderOf(graph);
    const int y = static_cast<int>(ValueY(2000, graph.scale, 400));
    for (const int x : {5, 105, 205}) {
      const bool expected = dots && x != 205;
      EXPECT_EQ(expected, Blueness(image.pixel(x, y - 3)) > 100)
          << "dot at x " << x << ", drawDots " << dots;
    }
  }
}

struct GridCase {
  bool verticalOn;
  int verticalCount;
  bool horizontalOn;
  int horizontalCount;
};

bool IsGridGreen(QRgb pixel) { return Greenness(pixel) > 40; }

TEST(CGraphPaint, GridLinesOnlyWhenSwitchedOnWithAPositiveCount) {
  const GridCase rows[] = {
      {false, 4, false, 4}, {true, 0, true, 0},  {true, -3, true, -1},
      {true, 4, false, 4},  {false, 4, true, 4}, {true, 4, true, 4},
  };
  for (const GridCase& row : rows) {
    CGraph graph;
    Fill(graph, 410, 410, {});
    graph.verticalGridColor = graph.horizontalGridColor = ParseColor(QStringLiteral("#00FF00FF"));
    graph.verticalGridOn = row.verticalOn;
    graph.verticalGridCount = row.verticalCount;
    graph.horizontalGridOn = row.horizontalOn;
    graph.horizontalGridCount = row.horizontalCount;
    const QImage image = RenderOf(graph);
    const bool vertical = row.verticalOn && row.verticalCount > 0;
    const bool horizontal = row.horizontalOn && row.horizontalCount > 0;
    const auto where = ::testing::Message()
                       << "vertical " << row.verticalOn << "/" << row.verticalCount
                       << ", horizontal " << row.horizontalOn << "/" << row.horizontalCount;
    if (!vertical && !horizontal) {
      EXPECT_EQ(0, CountPixels(image, IsGridGreen)) << where;
      continue;
    }
    // Vertical lines at k * 100 (100 ... 400), horizontal at 5 + (k - 1) * 100 (5 ... 305).
    for (int k = 1; k <= 4; ++k) {
      const int x = k * 100;
      EXPECT_EQ(vertical, IsGridGreen(image.pixel(x, 250)) || IsGridGreen(image.pixel(x - 1, 250)))
          << where << ", vertical line " << k;
      const int y = 5 + (k - 1) * 100;
      EXPECT_EQ(horizontal,
                IsGridGreen(image.pixel(150, y)) || IsGridGreen(image.pixel(150, y - 1)))
          << where << ", horizontal line " << k;
    }
    EXPECT_FALSE(IsGridGreen(image.pixel(50, 250))) << where << ": nothing between the lines";
  }
}

// Layers: the grid goes over the captions, the series over the grid.
TEST(CGraphPaint, GridLiesOverTheCaptionAndTheSeriesOverTheGrid) {
  CGraph graph;
  Fill(graph, 410, 410, {0, 0});
  graph.yLabelBackColor = ParseColor(QStringLiteral("#FF0000FF"));
  graph.horizontalGridColor = graph.verticalGridColor = ParseColor(QStringLiteral("#00FF00FF"));
  graph.horizontalGridOn = graph.verticalGridOn = true;
  graph.horizontalGridCount = graph.verticalGridCount = 4;
  const QImage image = RenderOf(graph);
  EXPECT_EQ(0xFFFF0000u, image.pixel(12, 6)) << "caption box";
  EXPECT_GT(qGreen(image.pixel(12, 5)), 60) << "grid line y = 5 over the caption box";
  // The series of zeros runs along the horizontal axis, across the vertical line x = 100.
  EXPECT_GT(Blueness(image.pixel(100, 400)), 100);
}

// The two caption boxes with the settings both tools use.
TEST(CGraphPaint, CaptionsStandInTheirBoxes) {
  CGraph graph;
  Fill(graph, 400, 300, {});
  graph.SetAxisLabels(QStringLiteral("Frames"), QStringLiteral("Data"));
  graph.xLabelBackColor = ParseColor(QStringLiteral("#CCFF00FF"));
  graph.xLabelTextColor = ParseColor(QStringLiteral("#000000FF"));
  graph.yLabelBackColor = ParseColor(QStringLiteral("#E900FFFF"));
  graph.yLabelTextColor = ParseColor(QStringLiteral("#FFFFFFFF"));
  const QImage image = RenderOf(graph);
  const QFontMetricsF metrics(graph.labelFont, &image);
  const QSizeF y = metrics.size(0, graph.yLabel);
  const QSizeF x = metrics.size(0, graph.xLabel);
  ASSERT_GT(y.width(), y.height()) << "a caption text is wider than high before it is turned";

  // Vertical: x from 5 to bh + 9, y from 5 to bw + 9; the text in it runs upwards.
  const QRgb yBack = 0xFFE900FFu;
  EXPECT_EQ(yBack, image.pixel(6, 6));
  EXPECT_EQ(yBack, image.pixel(static_cast<int>(y.height()) + 8, static_cast<int>(y.width()) + 8));
  EXPECT_NE(yBack, image.pixel(static_cast<int>(y.height()) + 11, 10));
  EXPECT_NE(yBack, image.pixel(10, static_cast<int>(y.width()) + 11));
  QRect text;
  for (int py = 5; py < y.width() + 9; ++py) {
    for (int px = 5; px < y.height() + 9; ++px) {
      if (qGreen(image.pixel(px, py)) > 128) text |= QRect(px, py, 1, 1);
    }
  }
  ASSERT_FALSE(text.isEmpty()) << "no caption text in the vertical box";
  EXPECT_GT(text.height(), 2 * text.width()) << "the vertical caption is not turned";

  // Horizontal: ends at the right end of the axis (W = 390) and stands on it (H = 290).
  const QRgb xBack = 0xFFCCFF00u;
  EXPECT_EQ(xBack, image.pixel(388, 287));
  EXPECT_EQ(xBack, image.pixel(static_cast<int>(390 - x.width() - 4) + 1, 287));
  EXPECT_NE(xBack, image.pixel(392, 287));
  EXPECT_NE(xBack, image.pixel(static_cast<int>(390 - x.width() - 4) - 2, 287));
  int dark = 0;
  for (int py = static_cast<int>(290 - x.height() - 4); py < 290; ++py) {
    for (int px = static_cast<int>(390 - x.width() - 4); px < 390; ++px) {
      const QRgb p = image.pixel(px, py);
      dark += qRed(p) + qGreen(p) + qBlue(p) < 150 ? 1 : 0;
    }
  }
  EXPECT_GT(dark, 20) << "no caption text in the horizontal box";
}

// On a screen of one device pixel per pixel the series is, pixel for pixel, the one
// antialiased polyline of its vertices that the chart has always drawn: steep segments and
// nearly level ones alike.
TEST(CGraphPaint, AtRatioOneTheSeriesIsThePolylineOfItsVertices) {
  struct Series {
    const char* name;
    std::vector<std::int32_t> values;
  };
  Series series[] = {{"steep", {}}, {"level", {}}};
  std::uint32_t noise = 99;
  for (int i = 0; i < 625; ++i) {
    noise = noise * 1664525u + 1013904223u;
    series[0].values.push_back(static_cast<std::int32_t>(noise >> 20));
    series[1].values.push_back(3000 + static_cast<std::int32_t>(noise >> 27));
  }
  for (const auto& [name, values] : series) {
    CGraph graph;
    Fill(graph, 640, 360, {});
    graph.lineColor = ParseColor(QStringLiteral("#D224DBFF"));
    QImage expected = RenderOf(graph);
    for (const std::int32_t v : values) graph.AppendPoint(v);
    {
      QPainter painter(&expected);
      painter.setRenderHint(QPainter::Antialiasing);
      QPen pen(QColor::fromRgba(graph.lineColor), 1);
      pen.setCapStyle(Qt::FlatCap);
      painter.setPen(pen);
      const std::vector<QPointF> vertices = SeriesPolyline(graph.Points(), graph.scale, 640, 360);
      painter.drawPolyline(vertices.data(), static_cast<int>(vertices.size()));
    }
    EXPECT_TRUE(SamePixels(expected, RenderOf(graph))) << name << " series";
  }
}

// The window shows the picture 2 pixels right of and below its origin, in one copy, and
// the strips it leaves along the top and the left show what the window around the chart
// shows, its background (never painted, they kept whatever was there: black under X). A
// change shows at the next paint.
TEST(CGraphPaint, WindowShowsThePictureShiftedByTwoPixelsBesideTheFormsBackground) {
  const QColor around(0x30, 0x80, 0xC0);
  QWidget form;
  QPalette palette = form.palette();
  palette.setColor(QPalette::Window, around);
  form.setPalette(palette);
  form.resize(240, 190);
  auto* graph = new CGraph(&form);
  graph->setGeometry(20, 15, 200, 150);
  graph->UpdateScale();
  for (const std::int32_t v : {100, 4000, 2000, 3000}) graph->AppendPoint(v);
  graph->drawDots = true;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  for (const bool changed : {false, true}) {
    if (changed) {
      graph->lineColor = 0xFF00A000u;
      graph->xLabelBackColor = 0xFF0000FFu;
    }
    const QImage picture = RenderOf(*graph).convertToFormat(QImage::Format_RGB32);
    // What the window shows: the screen's copy of it, as painted by the paint events.
    graph->repaint();
    const QImage window = form.screen()
                              ->grabWindow(form.winId())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32)
                              .copy(graph->geometry());
    ASSERT_EQ(picture.size(), window.size());
    EXPECT_EQ(picture.copy(0, 0, 198, 148), window.copy(2, 2, 198, 148)) << "changed " << changed;
    int strip = 0;
    int elsewhere = 0;
    for (int y = 0; y < window.height(); ++y) {
      for (int x = 0; x < window.width(); ++x) {
        if (x >= 2 && y >= 2) continue;
        ++strip;
        elsewhere += window.pixel(x, y) == around.rgb() ? 0 : 1;
      }
    }
    EXPECT_EQ(2 * 200 + 2 * 148, strip);
    EXPECT_EQ(0, elsewhere) << "pixels of the strips without the form's background";
  }
}

// A window of zero width or height has no bitmap: nothing is drawn and nothing breaks. Small
// windows with a frame of negative size still render.
TEST(CGraphPaint, DegenerateSizesDrawNothingOrStaySafe) {
  CGraph graph;
  for (const QSize size : {QSize(0, 0), QSize(0, 100), QSize(100, 0)}) {
    graph.resize(size);
    graph.AppendPoint(100);
    graph.AppendPoint(200);
    QPaintEvent paint(QRect(QPoint(0, 0), size));
    QCoreApplication::sendEvent(&graph, &paint);
    QImage none;
    graph.Render(none);
    EXPECT_TRUE(none.isNull());
  }
  for (const QSize size : {QSize(1, 1), QSize(5, 5), QSize(12, 30), QSize(30, 12)}) {
    graph.resize(size);
    graph.UpdateScale();
    graph.drawDots = true;
    graph.verticalGridOn = graph.horizontalGridOn = true;
    const QImage image = RenderOf(graph);
    EXPECT_EQ(size, image.size());
  }
}

// Values far outside the frame are drawn where they fall, not clamped, and do not upset the
// painter.
TEST(CGraphPaint, ExtremeValuesAreCutOffByTheWindow) {
  CGraph graph;
  Fill(graph, 310, 400, {INT32_MAX, INT32_MIN, 8190, -4095});
  const QImage image = RenderOf(graph);
  EXPECT_EQ(QSize(310, 400), image.size());
  // 8190 lies at y = -380 and -4095 at y = 775: the last segment crosses the whole frame.
  EXPECT_TRUE(ColumnHasBlue(image, 200));
}

}  // namespace
}  // namespace lr51
