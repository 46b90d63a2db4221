#pragma once
// The static part of the chart's picture (background, axes, captions, grids), kept between
// paints. Drawing it is most of a frame's cost, and it changes only when one of its inputs
// does: a frame is a copy of it with the series drawn over. It is drawn anew whenever the
// inputs differ from those it was drawn from, so a change takes effect at the next paint.
// Window thread.

#include <QImage>
#include <optional>

#include "chart/StaticPictureInputs.h"

namespace lr51 {

class CStaticPicture {
 public:
  // The picture of these inputs: the kept one if it was drawn from equal inputs, else one
  // drawn anew. Null for a client area without pixels.
  const QImage& For(const StaticPictureInputs& inputs);

  // How many times the picture has been drawn.
  int Draws() const { return draws; }

 private:
  QImage picture;
  std::optional<StaticPictureInputs> drawnFrom;
  int draws = 0;
};

}  // namespace lr51
