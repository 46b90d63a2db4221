// What one frame of a full chart costs: Monitor's chart at 1920 x 1080 holding the 1905 values
// that width keeps, both grids on. At 8000 reports a second Monitor publishes 381 times a
// second, so this decides how much of the window thread the curve takes.
//
//   BM_ChartPaint               the chart's own paint: picture built off screen, copied onto
//                               the window in one call
//   BM_ChartPaintPerSegment     the same frame, the series drawn with one drawLine per segment
//   BM_ChartPaintStraightAlpha  the chart's paint on a straight-alpha (not premultiplied)
//                               picture, as the original bitmap format would have it
//   BM_ChartPaintDots           the chart's paint with Derezarori's dots on
//   BM_ChartPaintDotsOnePath    the same frame with all dots filled as one path
//
// The variants that draw the series themselves take the frame (background, axes, captions,
// grids) from the same chart without its series, and the vertices from the same geometry.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "chart/ArgbColor.h"
#include "chart/CGraph.h"
#include "chart/ChartGeometry.h"
#include "chart/ChartPicture.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Monitor's settings of the chart.
void SetUpLikeMonitor(lr51::CGraph& graph) {
  graph.resize(kWidth, kHeight);
  graph.valueMax = 4095;
  graph.UpdateScale();
  graph.lineColor = lr51::ParseColor(QStringLiteral("#D224DBFF"));
  graph.verticalGridCount = graph.horizontalGridCount = 10;
  graph.verticalGridOn = graph.horizontalGridOn = true;
  graph.verticalGridColor = graph.horizontalGridColor =
      lr51::ParseColor(QStringLiteral("#aeaeae80"));
  graph.SetAxisLabels(QStringLiteral("Frames"), QStringLiteral("Data"));
  graph.xLabelBackColor = lr51::ParseColor(QStringLiteral("#CCFF00FF"));
  graph.xLabelTextColor = lr51::ParseColor(QStringLiteral("#000000FF"));
  graph.yLabelBackColor = lr51::ParseColor(QStringLiteral("#E900FFFF"));
  graph.yLabelTextColor = lr51::ParseColor(QStringLiteral("#FFFFFFFF"));
}

// Raw readings: a slow drift with noise over most of the range, so that segments go every way.
void FillSeries(lr51::CGraph& graph) {
  std::uint32_t noise = 12345;
  for (int i = 0; i < kWidth - 15; ++i) {
    noise = noise * 1664525u + 1013904223u;
    const int drift = (i * 7) % 3000;
    graph.AppendPoint(static_cast<std::int32_t>(500 + drift + (noise >> 22)));
  }
}

// The copy onto the window, as the paint event does it.
void CopyToWindow(QImage& window, const QImage& picture) {
  QPainter painter(&window);
  painter.drawImage(QPoint(2, 2), picture);
}

void CountFrames(benchmark::State& state) {
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void PaintWithTheChart(benchmark::State& state, QImage::Format format, bool dots) {
  lr51::CGraph graph;
  SetUpLikeMonitor(graph);
  FillSeries(graph);
  graph.drawDots = dots;
  if (graph.Points().size() != 1905u) state.SkipWithError("series does not fill the width");
  QImage window(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QImage picture(kWidth, kHeight, format);
    graph.Render(picture);
    CopyToWindow(window, picture);
    benchmark::DoNotOptimize(window.constBits());
    benchmark::ClobberMemory();
  }
  CountFrames(state);
}

enum class SeriesDrawing { kLinePerSegment, kPolylineDotsOnePath };

// The frame from the chart, the series drawn here with the chart's pen and geometry.
void PaintSeriesHere(benchmark::State& state, SeriesDrawing drawing) {
  lr51::CGraph frame;
  SetUpLikeMonitor(frame);
  lr51::CGraph source;
  SetUpLikeMonitor(source);
  FillSeries(source);
  QImage window(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QImage picture(kWidth, kHeight, lr51::kPictureFormat);
    frame.Render(picture);
    const std::vector<std::int32_t> values = source.Points();
    const std::vector<QPointF> vertices =
        lr51::SeriesPolyline(values, source.scale, kWidth, kHeight);
    {
      QPainter painter(&picture);
      painter.setRenderHint(QPainter::Antialiasing);
      QPen pen(QColor::fromRgba(source.lineColor), 1);
      pen.setCapStyle(Qt::FlatCap);
      painter.setPen(pen);
      if (drawing == SeriesDrawing::kLinePerSegment) {
        for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
          painter.drawLine(vertices[i], vertices[i + 1]);
        }
      } else {
        painter.drawPolyline(vertices.data(), static_cast<int>(vertices.size()));
        const qreal d = source.dotDiameter;
        QPainterPath dots;
        dots.setFillRule(Qt::WindingFill);
        for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
          dots.addEllipse(QRectF(vertices[i].x() - d / 2, vertices[i].y() - d / 2, d, d));
        }
        painter.fillPath(dots, QColor::fromRgba(source.lineColor));
      }
    }
    CopyToWindow(window, picture);
    benchmark::DoNotOptimize(window.constBits());
    benchmark::ClobberMemory();
  }
  CountFrames(state);
}

void BM_ChartPaint(benchmark::State& state) {
  PaintWithTheChart(state, lr51::kPictureFormat, false);
}
BENCHMARK(BM_ChartPaint)->Unit(benchmark::kMillisecond);

void BM_ChartPaintPerSegment(benchmark::State& state) {
  PaintSeriesHere(state, SeriesDrawing::kLinePerSegment);
}
BENCHMARK(BM_ChartPaintPerSegment)->Unit(benchmark::kMillisecond);

void BM_ChartPaintStraightAlpha(benchmark::State& state) {
  PaintWithTheChart(state, QImage::Format_ARGB32, false);
}
BENCHMARK(BM_ChartPaintStraightAlpha)->Unit(benchmark::kMillisecond);

void BM_ChartPaintDots(benchmark::State& state) {
  PaintWithTheChart(state, lr51::kPictureFormat, true);
}
BENCHMARK(BM_ChartPaintDots)->Unit(benchmark::kMillisecond);

void BM_ChartPaintDotsOnePath(benchmark::State& state) {
  PaintSeriesHere(state, SeriesDrawing::kPolylineDotsOnePath);
}
BENCHMARK(BM_ChartPaintDotsOnePath)->Unit(benchmark::kMillisecond);

}  // namespace
