#pragma once
// The colours and pens the chart draws with: solid lines in world units (pixels of the
// client area), ends cut flat at their end points.

#include <QColor>
#include <QPen>

#include "chart/ArgbColor.h"

namespace lr51 {

inline QColor ToColor(ArgbColor value) { return QColor::fromRgba(value); }

inline QPen LinePen(ArgbColor color, qreal width) {
  QPen pen(ToColor(color), width);
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

}  // namespace lr51
