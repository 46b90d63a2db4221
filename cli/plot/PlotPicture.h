#pragma once
// The picture of lr51 plot, painted with Qt's painter on any paint device (an image for
// PNG, an SVG generator): the title and what the file holds above, numbered axes with
// their units, a grid, then the readings over time with their gaps shaded, or the bars
// of a histogram.

#include <QPainter>
#include <QSize>

#include "cli/plot/PlotData.h"

namespace lr51::plot {

class PlotPicture {
 public:
  explicit PlotPicture(const PlotData& data) : data_(data) {}
  // Paints the whole picture of `size` (in the painter's units).
  void Paint(QPainter& painter, QSize size) const;

  // Where the data go within a picture of `size`.
  static QRectF PlotArea(QSize size);

 private:
  void PaintOverTime(QPainter& painter, const QRectF& area) const;
  void PaintHistogram(QPainter& painter, const QRectF& area) const;

  const PlotData& data_;
};

}  // namespace lr51::plot
