#include "chart/ChartPicture.h"

#include <cmath>

namespace lr51 {

QImage NewPicture(QSize clientSize, qreal ratio) {
  if (clientSize.isEmpty() || !(ratio > 0)) return {};
  QImage picture(clientSize * ratio, kPictureFormat);
  picture.setDevicePixelRatio(ratio);
  return picture;
}

QSize ClientSizeOf(const QImage& picture) {
  if (picture.isNull()) return {};
  const qreal ratio = picture.devicePixelRatio();
  return {static_cast<int>(std::lround(picture.width() / ratio)),
          static_cast<int>(std::lround(picture.height() / ratio))};
}

}  // namespace lr51
