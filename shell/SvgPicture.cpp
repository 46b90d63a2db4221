#include "shell/SvgPicture.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace lr51 {

QImage RenderPicture(const QString& name, int side) {
  QSvgRenderer renderer(QStringLiteral(":/lr51/icons/") + name + QStringLiteral(".svg"));
  if (!renderer.isValid()) return {};
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(0, 0, side, side));
  painter.end();
  return image;
}

QIcon PictureIcon(const QString& name, std::initializer_list<int> sides) {
  QIcon icon;
  for (const int side : sides) {
    const QImage image = RenderPicture(name, side);
    if (image.isNull()) return {};
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

}  // namespace lr51
