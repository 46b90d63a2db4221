#include "cli/plot/PlotPicture.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "cli/plot/AxisTicks.h"

namespace lr51::plot {
namespace {

const QColor kInk(0x20, 0x20, 0x20);
const QColor kMuted(0x60, 0x60, 0x60);
const QColor kGrid(0xE2, 0xE2, 0xE2);
const QColor kSeries(0x1F, 0x5F, 0xA8);
const QColor kBand(0x1F, 0x5F, 0xA8, 0x40);
const QColor kGap(0xF0, 0x90, 0x30, 0x50);
const QColor kGapEdge(0xD0, 0x70, 0x10);

constexpr double kLeft = 96, kRight = 36, kTop = 78, kBottom = 64;

QFont Font(int pixels, bool bold = false) {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The axes' numbers and grid lines; `toY` maps a value to the picture.
template <typename Map>
void PaintYAxis(QPainter& p, const QRectF& area, const Axis& axis, Map toY) {
  p.setFont(Font(13));
  const QFontMetricsF metrics(p.font());
  for (const Tick& t : axis.ticks) {
    const double y = toY(t.value);
    p.setPen(QPen(kGrid, 1));
    p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    p.setPen(kMuted);
    const QString label = Q(t.label);
    p.drawText(
        QPointF(area.left() - 8 - metrics.horizontalAdvance(label), y + metrics.ascent() / 2 - 1),
        label);
  }
}

template <typename Map>
void PaintXAxis(QPainter& p, const QRectF& area, const Axis& axis, Map toX) {
  p.setFont(Font(13));
  const QFontMetricsF metrics(p.font());
  for (const Tick& t : axis.ticks) {
    const double x = toX(t.value);
    p.setPen(QPen(kGrid, 1));
    p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    p.setPen(kMuted);
    const QString label = Q(t.label);
    p.drawText(
        QPointF(x - metrics.horizontalAdvance(label) / 2, area.bottom() + 8 + metrics.ascent()),
        label);
  }
}

void PaintAxisTitles(QPainter& p, QSize size, const QRectF& area, const QString& x,
                     const QString& y) {
  p.setFont(Font(14));
  p.setPen(kInk);
  const QFontMetricsF metrics(p.font());
  p.drawText(QPointF(area.center().x() - metrics.horizontalAdvance(x) / 2, size.height() - 14), x);
  p.save();
  p.translate(22, area.center().y() + metrics.horizontalAdvance(y) / 2);
  p.rotate(-90);
  p.drawText(QPointF(0, 0), y);
  p.restore();
}

// Where nothing arrived: shaded, edged, and its length where it is wide enough.
template <typename Map>
void PaintGaps(QPainter& p, const QRectF& area, const std::vector<Gap>& gaps, Map toX) {
  p.setFont(Font(12));
  const QFontMetricsF small(p.font());
  for (const Gap& g : gaps) {
    const double x0 = toX(g.from), x1 = std::max(toX(g.to), x0 + 2);
    p.fillRect(QRectF(QPointF(x0, area.top()), QPointF(x1, area.bottom())), kGap);
    p.setPen(QPen(kGapEdge, 1, Qt::DashLine));
    p.drawLine(QPointF(x0, area.top()), QPointF(x0, area.bottom()));
    p.drawLine(QPointF(x1, area.top()), QPointF(x1, area.bottom()));
    const QString label = QStringLiteral("gap %1 s").arg(g.to - g.from, 0, 'f', 1);
    if (small.horizontalAdvance(label) + 8 < x1 - x0) {
      p.setPen(kGapEdge);
      p.drawText(QPointF((x0 + x1 - small.horizontalAdvance(label)) / 2, area.top() + 18), label);
    }
  }
}

}  // namespace

QRectF PlotPicture::PlotArea(QSize size) {
  return QRectF(kLeft, kTop, size.width() - kLeft - kRight, size.height() - kTop - kBottom);
}

void PlotPicture::Paint(QPainter& painter, QSize size) const {
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.fillRect(QRectF(0, 0, size.width(), size.height()), Qt::white);
  painter.setPen(kInk);
  painter.setFont(Font(19, true));
  painter.drawText(QPointF(kLeft, 30), Q(data_.title));
  painter.setPen(kMuted);
  painter.setFont(Font(13));
  painter.drawText(QPointF(kLeft, 54), Q(data_.subtitle));

  const QRectF area = PlotArea(size);
  if (data_.kind == PlotKind::kHistogram) {
    PaintHistogram(painter, area);
  } else {
    PaintOverTime(painter, area);
  }
  painter.setPen(QPen(kMuted, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(area);
  (void)size;
}

void PlotPicture::PaintOverTime(QPainter& p, const QRectF& area) const {
  const TimeUnit unit = TimeUnitFor(data_.span);
  const Axis xAxis = LinearAxis(0.0, std::max(data_.span, 1e-3) / unit.seconds, 11);
  double low = 0, high = 1;
  bool any = false;
  for (const TimeBucket& b : data_.buckets) {
    if (data_.logarithmic && b.maximum <= 0) continue;
    const double bLow = data_.logarithmic ? std::max(b.minimum, b.maximum * 1e-3) : b.minimum;
    low = any ? std::min(low, bLow) : bLow;
    high = any ? std::max(high, b.maximum) : b.maximum;
    any = true;
  }
  const Axis yAxis =
      data_.logarithmic ? DecadeAxis(any ? low : 1e-3, any ? high : 1.0) : LinearAxis(low, high, 9);
  const auto toX = [&](double seconds) {
    return area.left() +
           (seconds / unit.seconds - xAxis.low) / (xAxis.high - xAxis.low) * area.width();
  };
  const auto toXTick = [&](double v) {
    return area.left() + (v - xAxis.low) / (xAxis.high - xAxis.low) * area.width();
  };
  const auto toY = [&](double v) {
    if (data_.logarithmic) {
      const double l = std::log10(std::max(v, yAxis.low));
      const double a = std::log10(yAxis.low), b = std::log10(yAxis.high);
      return area.bottom() - (l - a) / (b - a) * area.height();
    }
    return area.bottom() - (v - yAxis.low) / (yAxis.high - yAxis.low) * area.height();
  };
  PaintYAxis(p, area, yAxis, toY);
  PaintXAxis(p, area, xAxis, toXTick);
  PaintAxisTitles(
      p, QSize(static_cast<int>(area.right() + kRight), static_cast<int>(area.bottom() + kBottom)),
      area, Q(data_.xLabel + " (" + unit.name + ")"), Q(data_.yLabel));

  p.save();
  p.setClipRect(area);
  PaintGaps(p, area, data_.gaps, toX);
  // The line is broken across a gap.
  const auto gapBetween = [&](double from, double to) {
    return std::any_of(data_.gaps.begin(), data_.gaps.end(), [&](const Gap& g) {
      return g.to > from && g.from < to && g.to - g.from > 0;
    });
  };
  const double w = data_.bucketWidth;
  if (data_.band) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBand);
    for (const TimeBucket& b : data_.buckets) {
      const double x0 = toX(b.start), x1 = std::max(toX(b.start + w), x0 + 1);
      p.drawRect(QRectF(QPointF(x0, toY(b.maximum)), QPointF(x1, toY(b.minimum))));
    }
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kSeries, 1.2));
  const TimeBucket* previous = nullptr;
  for (const TimeBucket& b : data_.buckets) {
    const double x = toX(b.start + w / 2);
    if (!data_.band && b.maximum > b.minimum) {
      p.drawLine(QPointF(x, toY(b.minimum)), QPointF(x, toY(b.maximum)));
    }
    if (previous != nullptr && !gapBetween(previous->start + w / 2, b.start + w / 2)) {
      const double px = toX(previous->start + w / 2);
      p.drawLine(QPointF(px, toY(data_.band ? previous->Mean() : previous->last)),
                 QPointF(x, toY(data_.band ? b.Mean() : b.first)));
    } else {
      p.drawPoint(QPointF(x, toY(data_.band ? b.Mean() : b.first)));
    }
    previous = &b;
  }
  p.restore();
}

void PlotPicture::PaintHistogram(QPainter& p, const QRectF& area) const {
  const std::uint32_t first = data_.bins.front().first;
  const std::uint32_t last = data_.bins.back().first;
  // A column of the picture for one value at most; wider values where there are few.
  const double values = static_cast<double>(last - first) + 1;
  const int columns = static_cast<int>(std::min(values, std::floor(area.width())));
  const double perColumn = values / columns;
  std::vector<std::uint64_t> counts(static_cast<std::size_t>(columns), 0);
  for (const auto& [value, count] : data_.bins) {
    const auto c = static_cast<std::size_t>(
        std::min<double>(columns - 1, std::floor(static_cast<double>(value - first) / perColumn)));
    counts[c] += count;
  }
  const std::uint64_t most = *std::max_element(counts.begin(), counts.end());
  const Axis yAxis = LinearAxis(0.0, static_cast<double>(most), 9);
  // Each bar stands centred over its value (the bins' from half below their first).
  const Axis xAxis = LinearAxis(first - 0.5, static_cast<double>(last) + 0.5, 11);
  const auto toX = [&](double v) {
    return area.left() + (v - xAxis.low) / (xAxis.high - xAxis.low) * area.width();
  };
  const auto toY = [&](double v) {
    return area.bottom() - (v - yAxis.low) / (yAxis.high - yAxis.low) * area.height();
  };
  PaintYAxis(p, area, yAxis, toY);
  PaintXAxis(p, area, xAxis, toX);
  PaintAxisTitles(
      p, QSize(static_cast<int>(area.right() + kRight), static_cast<int>(area.bottom() + kBottom)),
      area,
      Q(data_.xLabel +
        (perColumn > 1.0001
             ? " (bins of " + std::to_string(static_cast<int>(std::ceil(perColumn))) + ")"
             : std::string())),
      Q(data_.yLabel));
  p.setPen(Qt::NoPen);
  p.setBrush(kSeries);
  for (int c = 0; c < columns; ++c) {
    if (counts[static_cast<std::size_t>(c)] == 0) continue;
    const double v0 = first - 0.5 + c * perColumn;
    const double x0 = toX(v0), x1 = std::max(toX(v0 + perColumn), x0 + 1);
    const double gap = x1 - x0 > 6 ? 1 : 0;
    p.drawRect(
        QRectF(QPointF(x0 + gap, toY(static_cast<double>(counts[static_cast<std::size_t>(c)]))),
               QPointF(x1 - gap, toY(0))));
  }
}

}  // namespace lr51::plot
