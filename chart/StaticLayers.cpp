#include "chart/StaticLayers.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include "chart/ChartGeometry.h"
#include "chart/ChartPens.h"

namespace lr51 {
namespace {

// A caption's text box; an empty caption measures nothing, so its box is the 4 x 4 margin.
QSizeF MeasureCaption(const QFontMetricsF& metrics, const QString& text) {
  if (text.isEmpty()) return {0.0, 0.0};
  return metrics.size(0, text);
}

void DrawCaptions(QPainter& painter, const StaticPictureInputs& in) {
  const qreal plotRight = in.clientSize.width() - 10;
  const qreal plotBottom = in.clientSize.height() - 10;
  const QFontMetricsF metrics(in.labelFont, painter.device());
  painter.setFont(in.labelFont);
  constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;

  // The vertical caption reads from bottom to top, its box hanging from the top end of the
  // vertical axis on its right side. Its measured box starts at the origin.
  const QSizeF ySize = MeasureCaption(metrics, in.yLabel);
  const qreal yBoxW = ySize.width() + 4;
  const qreal yBoxH = ySize.height() + 4;
  painter.save();
  painter.rotate(-90);
  painter.fillRect(QRectF(-yBoxW - 5, 5, yBoxW, yBoxH), ToColor(in.yLabelBackColor));
  painter.setPen(ToColor(in.yLabelTextColor));
  painter.drawText(QRectF(-yBoxW - 5 + 2, 5 + 2, ySize.width(), ySize.height()), kTextFlags,
                   in.yLabel);
  painter.restore();

  // The horizontal caption stands on the horizontal axis and ends at its right end.
  const QSizeF xSize = MeasureCaption(metrics, in.xLabel);
  const qreal xBoxW = xSize.width() + 4;
  const qreal xBoxH = xSize.height() + 4;
  const qreal xBoxLeft = plotRight - xBoxW;
  const qreal xBoxTop = plotBottom - xBoxH;
  painter.fillRect(QRectF(xBoxLeft, xBoxTop, xBoxW, xBoxH), ToColor(in.xLabelBackColor));
  painter.setPen(ToColor(in.xLabelTextColor));
  painter.drawText(QRectF(xBoxLeft + 2, xBoxTop + 2, xSize.width(), xSize.height()), kTextFlags,
                   in.xLabel);
}

void DrawGrids(QPainter& painter, const StaticPictureInputs& in) {
  const int w = in.clientSize.width();
  const int h = in.clientSize.height();
  const float plotRight = static_cast<float>(w - 10);
  const float plotBottom = static_cast<float>(h - 10);
  if (in.verticalGridOn && in.verticalGridCount > 0) {
    painter.setPen(LinePen(in.verticalGridColor, 1));
    for (int k = 1; k <= in.verticalGridCount; ++k) {
      const float x = VerticalGridX(k, in.verticalGridCount, w);
      painter.drawLine(QPointF(x, 5), QPointF(x, plotBottom));
    }
  }
  if (in.horizontalGridOn && in.horizontalGridCount > 0) {
    painter.setPen(LinePen(in.horizontalGridColor, 1));
    for (int k = in.horizontalGridCount; k >= 1; --k) {
      const float y = HorizontalGridY(k, in.horizontalGridCount, h);
      painter.drawLine(QPointF(5, y), QPointF(plotRight, y));
    }
  }
}

}  // namespace

void DrawStaticLayers(QPainter& painter, const StaticPictureInputs& in) {
  const int w = in.clientSize.width();
  const int h = in.clientSize.height();
  const float plotRight = static_cast<float>(w - 10);
  const float plotBottom = static_cast<float>(h - 10);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(QRectF(0, 0, w, h), ToColor(in.backgroundColor));

  painter.setPen(LinePen(in.axisColor, 2));
  painter.drawLine(QPointF(5, 5), QPointF(5, plotBottom));
  painter.drawLine(QPointF(5, plotBottom), QPointF(plotRight, plotBottom));

  DrawCaptions(painter, in);
  DrawGrids(painter, in);
}

}  // namespace lr51
