#pragma once
// Everything the static part of the chart's picture (background, axes, captions, grids)
// is drawn from. The drawing reads nothing else, so a picture drawn from equal inputs is
// the same picture, and a kept one may stand in for a fresh one.

#include <QFont>
#include <QSize>
#include <QString>
#include <cstdint>

#include "chart/ArgbColor.h"

namespace lr51 {

struct StaticPictureInputs {
  QSize clientSize;        // in the window's logical pixels
  qreal pixelRatio = 1.0;  // device pixels per logical pixel
  ArgbColor backgroundColor = 0;
  ArgbColor axisColor = 0;
  QFont labelFont;
  std::int32_t verticalGridCount = 0;
  std::int32_t horizontalGridCount = 0;
  bool verticalGridOn = false;
  bool horizontalGridOn = false;
  ArgbColor verticalGridColor = 0;
  ArgbColor horizontalGridColor = 0;
  QString xLabel;
  ArgbColor xLabelBackColor = 0;
  ArgbColor xLabelTextColor = 0;
  QString yLabel;
  ArgbColor yLabelBackColor = 0;
  ArgbColor yLabelTextColor = 0;

  bool operator==(const StaticPictureInputs&) const = default;
};

}  // namespace lr51
