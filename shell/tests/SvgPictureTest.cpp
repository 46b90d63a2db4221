// Every picture comes from its one SVG file: the program icon a window shows is the file
// the desktop gets installed, rendered; every picture there renders at the sizes shown.

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QSvgRenderer>

#include "shell/ProgramIcon.h"
#include "shell/SvgPicture.h"

namespace lr51 {
namespace {

// The file in the source tree, rendered as the shell renders its resource.
QImage RenderFile(const QString& path, int side) {
  QSvgRenderer renderer(path);
  EXPECT_TRUE(renderer.isValid()) << path.toStdString();
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(0, 0, side, side));
  return image;
}

bool HasOpaquePixels(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) == 255) return true;
    }
  }
  return false;
}

TEST(SvgPicture, TheWindowsIconIsTheInstalledFile) {
  for (const ToolId tool : {ToolId::kDerezarori, ToolId::kMonitor, ToolId::kTallyscribe,
                            ToolId::kSensorsheet, ToolId::kGainpick}) {
    const QString file = QStringLiteral(LR51_ICONS_DIR "/") + DesktopFileName(tool) + ".svg";
    for (const int side : {16, 24, 32, 48}) {
      const QImage shown = ProgramIcon(tool)
                               .pixmap(side, side)
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
      EXPECT_EQ(shown, RenderFile(file, side)) << ToolName(tool) << " " << side;
    }
  }
}

TEST(SvgPicture, EveryPictureRendersAtItsSizes) {
  const QDir pictures(QStringLiteral(LR51_ICONS_DIR "/pictures"));
  const QStringList files = pictures.entryList({QStringLiteral("*.svg")}, QDir::Files);
  EXPECT_GE(files.size(), 9);
  for (const QString& file : files) {
    const QString name = QStringLiteral("pictures/") + QFileInfo(file).completeBaseName();
    for (const int side : {16, 24, 48}) {
      const QImage image = RenderPicture(name, side);
      ASSERT_FALSE(image.isNull()) << name.toStdString() << " is not built in";
      EXPECT_TRUE(HasOpaquePixels(image)) << name.toStdString() << " " << side;
      EXPECT_EQ(image, RenderFile(pictures.filePath(file), side)) << name.toStdString();
    }
  }
  EXPECT_TRUE(RenderPicture(QStringLiteral("pictures/no-such-picture"), 24).isNull());
  EXPECT_TRUE(PictureIcon(QStringLiteral("pictures/no-such-picture"), {24}).isNull());
}

}  // namespace
}  // namespace lr51
