#include "chart/CGraph.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <cstring>

#include "chart/ChartGeometry.h"
#include "chart/ChartPens.h"
#include "chart/ChartPicture.h"
#include "chart/StaticLayers.h"

namespace lr51 {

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
  // At the window's device pixel ratio, so that lines and captions are as sharp as the screen
  // (a picture of logical pixels would be scaled up). A zero-size window has no picture and
  // shows nothing.
  const QImage& picture = Frame(devicePixelRatioF());
  if (picture.isNull()) return;
  QPainter window(this);
  // The picture stands 2 pixels right of and below the origin. The strips it leaves along the
  // top and the left show the window around the chart, as they would if the chart were not
  // there; left unpainted they would keep whatever was there before (black under X).
  const QBrush around = palette().brush(backgroundRole());
  window.fillRect(QRect(0, 0, width(), 2), around);
  window.fillRect(QRect(0, 2, 2, height() - 2), around);
  window.drawImage(QPoint(2, 2), picture);
}

const QImage& CGraph::Frame(qreal pixelRatio) {
  const QImage& background = staticPicture.For(StaticInputs(size(), pixelRatio));
  if (background.isNull()) {
    frame = QImage();
    return frame;
  }
  if (frame.size() != background.size() || frame.sizeInBytes() != background.sizeInBytes() ||
      frame.devicePixelRatio() != background.devicePixelRatio()) {
    frame = NewPicture(size(), pixelRatio);
  }
  // The whole static picture comes back, so nothing of the last frame's series is left.
  std::memcpy(frame.bits(), background.constBits(), static_cast<std::size_t>(frame.sizeInBytes()));
  QPainter painter(&frame);
  painter.setRenderHint(QPainter::Antialiasing);
  DrawSeries(painter, Points(), width(), height());
  return frame;
}

void CGraph::Render(QImage& image) const {
  if (image.isNull()) return;
  const QSize client = ClientSizeOf(image);
  // A fresh QImage is uninitialised memory; a translucent background must not blend over it.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  DrawStaticLayers(painter, StaticInputs(client, image.devicePixelRatio()));
  DrawSeries(painter, Points(), client.width(), client.height());
}

StaticPictureInputs CGraph::StaticInputs(QSize clientSize, qreal pixelRatio) const {
  return {.clientSize = clientSize,
          .pixelRatio = pixelRatio,
          .backgroundColor = backgroundColor,
          .axisColor = axisColor,
          .labelFont = labelFont,
          .verticalGridCount = verticalGridCount,
          .horizontalGridCount = horizontalGridCount,
          .verticalGridOn = verticalGridOn,
          .horizontalGridOn = horizontalGridOn,
          .verticalGridColor = verticalGridColor,
          .horizontalGridColor = horizontalGridColor,
          .xLabel = xLabel,
          .xLabelBackColor = xLabelBackColor,
          .xLabelTextColor = xLabelTextColor,
          .yLabel = yLabel,
          .yLabelBackColor = yLabelBackColor,
          .yLabelTextColor = yLabelTextColor};
}

void CGraph::DrawSeries(QPainter& painter, const std::vector<std::int32_t>& series, int w,
                        int h) const {
  // One value is no segment: nothing at all is drawn for it.
  if (series.size() < 2) return;
  const std::vector<QPointF> vertices = SeriesPolyline(series, scale, w, h);
  // Each segment a line of its own, all in one call. Where a pixel is a device pixel the
  // painter draws a one-pixel pen the same way for a line as for a polyline, so the picture
  // is the polyline's to the pixel; where the pen is wider in device pixels (a screen of a
  // higher pixel ratio) it rasterises each line directly, while a polyline of the whole
  // series becomes one stroked outline whose fill takes over a second at 3840 x 2160.
  std::vector<QLineF> segments;
  segments.reserve(vertices.size() - 1);
  for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
    segments.emplace_back(vertices[i], vertices[i + 1]);
  }
  painter.setPen(LinePen(lineColor, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawLines(segments.data(), static_cast<int>(segments.size()));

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
