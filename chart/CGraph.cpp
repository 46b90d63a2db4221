#include "chart/CGraph.h"

#include <QTimer>

#include <QColor>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QResizeEvent>

#include "chart/ChartGeometry.h"

namespace lr51 {
namespace {

QColor ToColor(ArgbColor value) { return QColor::fromRgba(value); }

QPen LinePen(ArgbColor color, qreal width) {
  QPen pen(ToColor(color), width);
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

// A caption's text box; an empty caption measures nothing, so its box is the 4 x 4 margin.
QSizeF MeasureCaption(const QFontMetricsF& metrics, const QString& text) {
  if (text.isEmpty()) return {0.0, 0.0};
  return metrics.size(0, text);
}

}  // namespace

CGraph::CGraph(QWidget* parent) : QWidget(parent), windowThread(std::this_thread::get_id()) {
  // Nearest available face when there is no Arial; the family name stays what was asked.
  labelFont.setFamily(QStringLiteral("Arial"));
  labelFont.setPixelSize(12);
  labelFont.setBold(true);
  // The paint covers the whole window from its own bitmap: erasing first would only flicker.
  setAttribute(Qt::WA_OpaquePaintEvent);
  publishedWidth.store(width(), std::memory_order_relaxed);
}

CGraph::~CGraph() = default;

void CGraph::UpdateScale() {
  if (const auto computed = ScaleFor(height(), valueMax)) scale = *computed;
}

void CGraph::SetAxisLabels(const QString& xText, const QString& yText) {
  xLabel = xText;
  yLabel = yText;
}

void CGraph::AppendPoint(std::int32_t value) {
  // A worker must not ask the window for its size; it takes the width published on resize.
  const int clientWidth = std::this_thread::get_id() == windowThread
                              ? width()
                              : publishedWidth.load(std::memory_order_relaxed);
  const int limit = PointLimit(clientWidth);
  const std::lock_guard<std::mutex> lock(pointsMutex);
  if (DropsOldest(limit, points.size())) points.erase(points.begin());
  points.push_back(value);
}

void CGraph::ClearPoints() {
  const std::lock_guard<std::mutex> lock(pointsMutex);
  points.clear();
}

std::vector<std::int32_t> CGraph::Points() const {
  const std::lock_guard<std::mutex> lock(pointsMutex);
  return points;
}

void CGraph::resizeEvent(QResizeEvent* event) {
  publishedWidth.store(event->size().width(), std::memory_order_relaxed);
  QWidget::resizeEvent(event);
}

void CGraph::RequestRepaint() {
  if (repaintPending) return;
  const auto since = std::chrono::steady_clock::now() - lastPaint;
  if (since >= kFramePeriod) {
    update();
    return;
  }
  repaintPending = true;
  QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(kFramePeriod - since) +
                         std::chrono::milliseconds(1),
                     this, [this] {
                       repaintPending = false;
                       update();
                     });
}

void CGraph::paintEvent(QPaintEvent*) {
  lastPaint = std::chrono::steady_clock::now();
  // Nothing is kept between paints; a zero-size window has no bitmap and shows nothing.
  QImage image(size(), kPictureFormat);
  if (image.isNull()) return;
  Render(image);
  QPainter window(this);
  window.drawImage(QPoint(2, 2), image);
}

void CGraph::Render(QImage& image) const {
  if (image.isNull()) return;
  const std::vector<std::int32_t> series = Points();
  const int w = image.width();
  const int h = image.height();
  const float plotRight = static_cast<float>(w - 10);
  const float plotBottom = static_cast<float>(h - 10);

  // A fresh QImage is uninitialised memory; a translucent background must not blend over it.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(QRectF(0, 0, w, h), ToColor(backgroundColor));

  painter.setPen(LinePen(axisColor, 2));
  painter.drawLine(QPointF(5, 5), QPointF(5, plotBottom));
  painter.drawLine(QPointF(5, plotBottom), QPointF(plotRight, plotBottom));

  DrawCaptions(painter, w, h);
  DrawGrids(painter, w, h);
  DrawSeries(painter, series, w, h);
}

void CGraph::DrawCaptions(QPainter& painter, int w, int h) const {
  const qreal plotRight = w - 10;
  const qreal plotBottom = h - 10;
  const QFontMetricsF metrics(labelFont, painter.device());
  painter.setFont(labelFont);
  constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;

  // The vertical caption reads from bottom to top, its box hanging from the top end of the
  // vertical axis on its right side. Its measured box starts at the origin.
  const QSizeF ySize = MeasureCaption(metrics, yLabel);
  const qreal yBoxW = ySize.width() + 4;
  const qreal yBoxH = ySize.height() + 4;
  painter.save();
  painter.rotate(-90);
  painter.fillRect(QRectF(-yBoxW - 5, 5, yBoxW, yBoxH), ToColor(yLabelBackColor));
  painter.setPen(ToColor(yLabelTextColor));
  painter.drawText(QRectF(-yBoxW - 5 + 2, 5 + 2, ySize.width(), ySize.height()), kTextFlags,
                   yLabel);
  painter.restore();

  // The horizontal caption stands on the horizontal axis and ends at its right end.
  const QSizeF xSize = MeasureCaption(metrics, xLabel);
  const qreal xBoxW = xSize.width() + 4;
  const qreal xBoxH = xSize.height() + 4;
  const qreal xBoxLeft = plotRight - xBoxW;
  const qreal xBoxTop = plotBottom - xBoxH;
  painter.fillRect(QRectF(xBoxLeft, xBoxTop, xBoxW, xBoxH), ToColor(xLabelBackColor));
  painter.setPen(ToColor(xLabelTextColor));
  painter.drawText(QRectF(xBoxLeft + 2, xBoxTop + 2, xSize.width(), xSize.height()), kTextFlags,
                   xLabel);
}

void CGraph::DrawGrids(QPainter& painter, int w, int h) const {
  const float plotRight = static_cast<float>(w - 10);
  const float plotBottom = static_cast<float>(h - 10);
  if (verticalGridOn && verticalGridCount > 0) {
    painter.setPen(LinePen(verticalGridColor, 1));
    for (int k = 1; k <= verticalGridCount; ++k) {
      const float x = VerticalGridX(k, verticalGridCount, w);
      painter.drawLine(QPointF(x, 5), QPointF(x, plotBottom));
    }
  }
  if (horizontalGridOn && horizontalGridCount > 0) {
    painter.setPen(LinePen(horizontalGridColor, 1));
    for (int k = horizontalGridCount; k >= 1; --k) {
      const float y = HorizontalGridY(k, horizontalGridCount, h);
      painter.drawLine(QPointF(5, y), QPointF(plotRight, y));
    }
  }
}

void CGraph::DrawSeries(QPainter& painter, const std::vector<std::int32_t>& series, int w,
                        int h) const {
  // One value is no segment: nothing at all is drawn for it.
  if (series.size() < 2) return;
  const std::vector<QPointF> vertices = SeriesPolyline(series, scale, w, h);
  // One polyline: a single call for the whole series, and the segments meet without seams.
  painter.setPen(LinePen(lineColor, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPolyline(vertices.data(), static_cast<int>(vertices.size()));

  if (!drawDots) return;
  // A dot at the start of each segment, so the last point has none. One ellipse call per dot
  // is the cheap way here: the painter fills small ellipses on a fast path, while one path of
  // all the dots is rasterised as a single shape over the whole plot, many times slower.
  const qreal d = dotDiameter;
  painter.setPen(Qt::NoPen);
  painter.setBrush(ToColor(lineColor));
  for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
    painter.drawEllipse(QRectF(vertices[i].x() - d / 2, vertices[i].y() - d / 2, d, d));
  }
}

}  // namespace lr51
