// lr51_render_icons NAME OUT_DIR SIDE...: renders the picture NAME of packaging/icons
// ("lumenrider51-monitor") with the renderer the windows draw their own icons with, as
// OUT_DIR/SIDExSIDE/apps/NAME.png for each SIDE, the folders of the desktop's icon theme.
// Run at build time; status 1 and one line on standard error when a picture or a file
// cannot be made.

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include "shell/SvgPicture.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: lr51_render_icons NAME OUT_DIR SIDE...\n", stderr);
    return 2;
  }
  const QString name = QString::fromLocal8Bit(argv[1]);
  const QString out = QString::fromLocal8Bit(argv[2]);
  for (int i = 3; i < argc; ++i) {
    bool ok = false;
    const int side = QByteArray(argv[i]).toInt(&ok);
    if (!ok || side < 1 || side > 1024) {
      std::fprintf(stderr, "lr51_render_icons: '%s' is no side from 1 to 1024\n", argv[i]);
      return 2;
    }
    const QImage image = lr51::RenderPicture(name, side);
    if (image.isNull()) {
      std::fprintf(stderr, "lr51_render_icons: no picture %s\n", argv[1]);
      return 1;
    }
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(out).arg(side);
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!QDir().mkpath(folder) || !image.save(file, "PNG")) {
      std::fprintf(stderr, "lr51_render_icons: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
