#include "chart/CStaticPicture.h"

#include <QPainter>

#include "chart/ChartPicture.h"
#include "chart/StaticLayers.h"

namespace lr51 {

const QImage& CStaticPicture::For(const StaticPictureInputs& inputs) {
  if (drawnFrom == inputs) return picture;
  picture = NewPicture(inputs.clientSize, inputs.pixelRatio);
  drawnFrom = inputs;
  if (picture.isNull()) return picture;
  // A translucent background blends over what the picture holds: it starts empty.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  DrawStaticLayers(painter, inputs);
  ++draws;
  return picture;
}

}  // namespace lr51
