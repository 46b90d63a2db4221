// What one frame of a full chart costs: Monitor's chart at 1920 x 1080 holding the 1905 values
// that width keeps, both grids on, the picture copied onto a window of that size as the paint
// does. At 8000 reports a second Monitor publishes 381 times a second (and paints at most once
// a frame period), so this decides how much of the window thread the curve takes. Run with
// --benchmark_repetitions to see the spread; the ratios below come from one run.
//
//   BM_ChartPaint               the chart's paint as built: the kept static picture copied,
//                               the series drawn over it (noisy series)
//   BM_ChartPaintUncached       the designed paint: every frame drawn anew into a fresh picture
//   BM_ChartPaintFlat           BM_ChartPaint with the flat series Monitor shows (a steady
//   BM_ChartPaintFlatUncached   light: 3000 with 0.5 % noise) and its uncached paint
//   BM_ChartPictureMemcpy       one memcpy of the picture: the limit of a frame's cost
//   BM_ChartStaticPicture       drawing the static picture alone, as after a change of size,
//   BM_ChartStaticPictureOnPool   on the window thread and on a thread of Qt's pool
//
// How to draw the series, each over the kept static picture with the chart's pen:
//   BM_ChartSeriesPolyline      one polyline (what the chart does)
//   BM_ChartSeriesLines         every segment in one drawLines call
//   BM_ChartSeriesPerSegment    one drawLine per segment
//   BM_ChartSeriesOnPool        one polyline, painted on a thread of Qt's pool and waited for
//   BM_ChartPaintDots           the chart's paint with Derezarori's dots on, one call per dot
//   BM_ChartPaintDotsUncached   the same, uncached
//   BM_ChartSeriesDotsOnePath   the polyline and all dots filled as one path
//
//   BM_ChartPaintRatio2         BM_ChartPaint and its uncached paint on a screen of device
//   BM_ChartPaintRatio2Uncached pixel ratio 2 (the picture 3840 x 2160 device pixels), and
//   BM_ChartPaintFlatRatio2     the flat series there
//
// The time is wall time; the CPU column is the whole process, Qt's helper threads included.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QSemaphore>
#include <QThreadPool>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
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

enum class Series { kNoisy, kFlat };

// Noisy: a slow drift with noise over most of the range, so that segments go every way.
// Flat: what Monitor shows of a steady light, 3000 counts with the simulated instrument's
// 0.5 % noise.
void FillSeries(lr51::CGraph& graph, Series series) {
  std::uint32_t noise = 12345;
  std::mt19937 random(7);
  std::normal_distribution<double> normal;
  for (int i = 0; i < kWidth - 15; ++i) {
    if (series == Series::kFlat) {
      graph.AppendPoint(
          static_cast<std::int32_t>(std::lround(3000.0 * (1 + 0.005 * normal(random)))));
      continue;
    }
    noise = noise * 1664525u + 1013904223u;
    const int drift = (i * 7) % 3000;
    graph.AppendPoint(static_cast<std::int32_t>(500 + drift + (noise >> 22)));
  }
}

struct Chart {
  explicit Chart(benchmark::State& state, Series series = Series::kNoisy, bool dots = false) {
    SetUpLikeMonitor(graph);
    FillSeries(graph, series);
    graph.drawDots = dots;
    if (graph.Points().size() != 1905u) state.SkipWithError("series does not fill the width");
  }
  lr51::CGraph graph;
};

// The copy onto the window, as the paint event does it.
void CopyToWindow(QImage& window, const QImage& picture) {
  QPainter painter(&window);
  painter.drawImage(QPoint(2, 2), picture);
}

QImage Window(qreal ratio) {
  QImage window(QSize(kWidth, kHeight) * ratio, QImage::Format_ARGB32_Premultiplied);
  window.setDevicePixelRatio(ratio);
  window.fill(Qt::white);
  return window;
}

void Finish(benchmark::State& state, const QImage& window) {
  benchmark::DoNotOptimize(window.constBits());
  benchmark::ClobberMemory();
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void PaintCached(benchmark::State& state, Series series, bool dots, qreal ratio) {
  Chart chart(state, series, dots);
  QImage window = Window(ratio);
  for (auto _ : state) {
    CopyToWindow(window, chart.graph.Frame(ratio));
    benchmark::DoNotOptimize(window.constBits());
    benchmark::ClobberMemory();
  }
  if (chart.graph.StaticPictureDraws() != 1) state.SkipWithError("static picture drawn again");
  Finish(state, window);
}

void PaintUncached(benchmark::State& state, Series series, bool dots, qreal ratio) {
  Chart chart(state, series, dots);
  QImage window = Window(ratio);
  for (auto _ : state) {
    QImage picture = lr51::NewPicture(chart.graph.size(), ratio);
    chart.graph.Render(picture);
    CopyToWindow(window, picture);
    benchmark::DoNotOptimize(window.constBits());
    benchmark::ClobberMemory();
  }
  Finish(state, window);
}

void BM_ChartPaint(benchmark::State& state) { PaintCached(state, Series::kNoisy, false, 1); }
void BM_ChartPaintUncached(benchmark::State& state) {
  PaintUncached(state, Series::kNoisy, false, 1);
}
void BM_ChartPaintFlat(benchmark::State& state) { PaintCached(state, Series::kFlat, false, 1); }
void BM_ChartPaintFlatUncached(benchmark::State& state) {
  PaintUncached(state, Series::kFlat, false, 1);
}

void BM_ChartPictureMemcpy(benchmark::State& state) {
  QImage from = lr51::NewPicture({kWidth, kHeight}, 1);
  from.fill(Qt::white);
  QImage to = lr51::NewPicture({kWidth, kHeight}, 1);
  for (auto _ : state) {
    std::memcpy(to.bits(), from.constBits(), static_cast<std::size_t>(from.sizeInBytes()));
    benchmark::DoNotOptimize(to.constBits());
    benchmark::ClobberMemory();
  }
}

// Runs `work` on a thread of the pool the raster engine hands its spans to, and waits.
// Painted there, the engine draws the spans itself instead of handing them on.
template <typename Work>
void OnPool(Work&& work) {
  QSemaphore done;
  QThreadPool::globalInstance()->start([&] {
    work();
    done.release();
  });
  done.acquire();
}

void StaticPicture(benchmark::State& state, bool onPool) {
  lr51::CGraph graph;
  SetUpLikeMonitor(graph);
  for (auto _ : state) {
    QImage picture = lr51::NewPicture(graph.size(), 1);
    if (onPool) {
      OnPool([&] { graph.Render(picture); });
    } else {
      graph.Render(picture);
    }
    benchmark::DoNotOptimize(picture.constBits());
    benchmark::ClobberMemory();
  }
}
void BM_ChartStaticPicture(benchmark::State& state) { StaticPicture(state, false); }
void BM_ChartStaticPictureOnPool(benchmark::State& state) { StaticPicture(state, true); }

enum class SeriesDrawing { kPolyline, kLines, kPerSegment, kOnPool, kDotsOnePath };

// The frame from the kept static picture (the chart without its series), the series drawn
// here with the chart's pen and geometry.
void PaintSeriesHere(benchmark::State& state, SeriesDrawing drawing) {
  lr51::CGraph frame;
  SetUpLikeMonitor(frame);
  Chart source(state);
  const QImage& background = frame.Frame(1);
  QImage picture = lr51::NewPicture(frame.size(), 1);
  QImage window = Window(1);
  const QColor colour = QColor::fromRgba(source.graph.lineColor);
  QPen pen(colour, 1);
  pen.setCapStyle(Qt::FlatCap);
  for (auto _ : state) {
    std::memcpy(picture.bits(), background.constBits(),
                static_cast<std::size_t>(picture.sizeInBytes()));
    const std::vector<QPointF> vertices =
        lr51::SeriesPolyline(source.graph.Points(), source.graph.scale, kWidth, kHeight);
    const auto draw = [&] {
      QPainter painter(&picture);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(pen);
      switch (drawing) {
        case SeriesDrawing::kPolyline:
        case SeriesDrawing::kOnPool:
          painter.drawPolyline(vertices.data(), static_cast<int>(vertices.size()));
          break;
        case SeriesDrawing::kLines: {
          std::vector<QLineF> lines;
          lines.reserve(vertices.size());
          for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
            lines.emplace_back(vertices[i], vertices[i + 1]);
          }
          painter.drawLines(lines.data(), static_cast<int>(lines.size()));
          break;
        }
        case SeriesDrawing::kPerSegment:
          for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
            painter.drawLine(vertices[i], vertices[i + 1]);
          }
          break;
        case SeriesDrawing::kDotsOnePath: {
          painter.drawPolyline(vertices.data(), static_cast<int>(vertices.size()));
          const qreal d = source.graph.dotDiameter;
          QPainterPath dots;
          dots.setFillRule(Qt::WindingFill);
          for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
            dots.addEllipse(QRectF(vertices[i].x() - d / 2, vertices[i].y() - d / 2, d, d));
          }
          painter.fillPath(dots, colour);
          break;
        }
      }
    };
    if (drawing == SeriesDrawing::kOnPool) {
      OnPool(draw);
    } else {
      draw();
    }
    CopyToWindow(window, picture);
    benchmark::DoNotOptimize(window.constBits());
    benchmark::ClobberMemory();
  }
  Finish(state, window);
}

void BM_ChartSeriesPolyline(benchmark::State& state) {
  PaintSeriesHere(state, SeriesDrawing::kPolyline);
}
void BM_ChartSeriesLines(benchmark::State& state) { PaintSeriesHere(state, SeriesDrawing::kLines); }
void BM_ChartSeriesPerSegment(benchmark::State& state) {
  PaintSeriesHere(state, SeriesDrawing::kPerSegment);
}
void BM_ChartSeriesOnPool(benchmark::State& state) {
  PaintSeriesHere(state, SeriesDrawing::kOnPool);
}
void BM_ChartPaintDots(benchmark::State& state) { PaintCached(state, Series::kNoisy, true, 1); }
void BM_ChartPaintDotsUncached(benchmark::State& state) {
  PaintUncached(state, Series::kNoisy, true, 1);
}
void BM_ChartSeriesDotsOnePath(benchmark::State& state) {
  PaintSeriesHere(state, SeriesDrawing::kDotsOnePath);
}

void BM_ChartPaintRatio2(benchmark::State& state) { PaintCached(state, Series::kNoisy, false, 2); }
void BM_ChartPaintRatio2Uncached(benchmark::State& state) {
  PaintUncached(state, Series::kNoisy, false, 2);
}
void BM_ChartPaintFlatRatio2(benchmark::State& state) {
  PaintCached(state, Series::kFlat, false, 2);
}

#define CHART_BENCHMARK(name) \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()

CHART_BENCHMARK(BM_ChartPaint);
CHART_BENCHMARK(BM_ChartPaintUncached);
CHART_BENCHMARK(BM_ChartPaintFlat);
CHART_BENCHMARK(BM_ChartPaintFlatUncached);
CHART_BENCHMARK(BM_ChartPictureMemcpy);
CHART_BENCHMARK(BM_ChartStaticPicture);
CHART_BENCHMARK(BM_ChartStaticPictureOnPool);
CHART_BENCHMARK(BM_ChartSeriesPolyline);
CHART_BENCHMARK(BM_ChartSeriesLines);
CHART_BENCHMARK(BM_ChartSeriesPerSegment);
CHART_BENCHMARK(BM_ChartSeriesOnPool);
CHART_BENCHMARK(BM_ChartPaintDots);
CHART_BENCHMARK(BM_ChartPaintDotsUncached);
CHART_BENCHMARK(BM_ChartSeriesDotsOnePath);
CHART_BENCHMARK(BM_ChartPaintRatio2);
CHART_BENCHMARK(BM_ChartPaintRatio2Uncached);
CHART_BENCHMARK(BM_ChartPaintFlatRatio2);

}  // namespace
