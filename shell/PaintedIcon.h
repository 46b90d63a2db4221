#pragma once
// Pictures drawn in code rather than loaded, so every tool ships without image files.

#include <QIcon>
#include <QImage>

class QPainter;

namespace lr51 {

// Draws a picture on a painter already scaled to the picture's grid.
using PicturePainter = void (*)(QPainter&);

// `paint` on a transparent side x side image with antialiasing; the picture is drawn on a
// `grid`-unit square and scaled to `side` pixels.
QImage PaintPicture(PicturePainter paint, int side, int grid);

// A one-size icon of `paint`, drawn at `side` pixels on a grid of the same size.
QIcon PaintedIcon(PicturePainter paint, int side);

// The Stop picture of the toolbars, on a 24-unit grid: a square, the run ends.
void PaintStopPicture(QPainter& p);

}  // namespace lr51
