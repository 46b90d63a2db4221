#pragma once
// The layers of the chart's picture that the series does not touch, bottom to top:
// background, axes, vertical caption, horizontal caption, vertical grid, horizontal grid.

#include "chart/StaticPictureInputs.h"

class QPainter;

namespace lr51 {

// Draws them with `painter`, antialiased, for the client area of `inputs` in logical pixels;
// the series goes over them. Leaves the painter's transform as it found it.
void DrawStaticLayers(QPainter& painter, const StaticPictureInputs& inputs);

}  // namespace lr51
