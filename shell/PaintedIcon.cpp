#include "shell/PaintedIcon.h"

#include <QPainter>
#include <QPixmap>

namespace lr51 {

QImage PaintPicture(PicturePainter paint, int side, int grid) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  if (side != grid) {
    painter.scale(static_cast<double>(side) / grid, static_cast<double>(side) / grid);
  }
  paint(painter);
  painter.end();
  return image;
}

QIcon PaintedIcon(PicturePainter paint, int side) {
  return QIcon(QPixmap::fromImage(PaintPicture(paint, side, side)));
}

void PaintStopPicture(QPainter& p) {
  p.setPen(QPen(QColor(0x8B, 0x1A, 0x1A), 1.0));
  p.setBrush(QColor(0xD6, 0x3B, 0x3B));
  p.drawRoundedRect(QRectF(5.5, 5.5, 13, 13), 2, 2);
}

}  // namespace lr51
