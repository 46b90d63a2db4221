#include "cli/plot/DrawPlot.h"
#include "cli/plot/RenderPicture.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <QThreadPool>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "cli/plot/PlotPicture.h"
#include "cli/plot/PlotSource.h"
#include "cli/shared/OutputFile.h"

namespace lr51::plot {
namespace {

// Painting text needs an application of Qt's; lr51 has none of its own, and there may be
// no display: one on the offscreen platform, made at the first picture.
void EnsureApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  static int argc = 3;
  static char name[] = "lr51";
  static char option[] = "-platform";
  static char platform[] = "offscreen";
  static char* argv[] = {name, option, platform, nullptr};
  static std::unique_ptr<QGuiApplication> application =
      std::make_unique<QGuiApplication>(argc, argv);
}

// Runs `work` on a thread of Qt's global pool and waits for it. The raster engine hands
// the spans of a larger fill to that pool and waits for them, unless it paints on one of
// the pool's threads itself: painted on the program's own thread, a picture of a
// million readings spent three quarters of its time handing spans over and waiting
// (827 303 futex calls), and took 3.2 times as long as on one CPU alone. Where the pool
// has no thread to spare, the work is done here.
// The hand-back is the standard library's, not a QSemaphore: what the work wrote is then
// seen to be written before it is read, also by ThreadSanitizer, which does not see into
// Qt's own locks.
template <typename Work>
void OnPaintingPool(Work&& work) {
  std::mutex mutex;
  std::condition_variable doneChanged;
  bool done = false;
  const bool started = QThreadPool::globalInstance()->tryStart([&] {
    work();
    const std::lock_guard lock(mutex);
    done = true;
    doneChanged.notify_one();
  });
  if (!started) {
    work();
    return;
  }
  {
    std::unique_lock lock(mutex);
    doneChanged.wait(lock, [&] { return done; });
  }
  // The pool's threads end here, and with them what the painting kept per thread (the
  // fonts' caches), which a thread left idle until the program ends would never free.
  QThreadPool::globalInstance()->waitForDone();
}

QByteArray Paint(const PlotData& data, cli::PictureFormat format, QSize size) {
  const PlotPicture picture(data);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (format == cli::PictureFormat::kSvg) {
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setResolution(96);  // a pixel of the picture is a CSS pixel
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(QString::fromStdString(data.title));
    svg.setDescription(QString::fromStdString(data.subtitle));
    QPainter painter(&svg);
    picture.Paint(painter, size);
  } else {
    QImage image(size, QImage::Format_ARGB32);
    {
      QPainter painter(&image);
      picture.Paint(painter, size);
    }
    image.save(&buffer, "PNG");
  }
  return bytes;
}

}  // namespace

QByteArray RenderPicture(const PlotData& data, cli::PictureFormat format, QSize size) {
  EnsureApplication();
  QByteArray bytes;
  OnPaintingPool([&] { bytes = Paint(data, format, size); });
  return bytes;
}

std::string DrawPlot(const cli::PlotRequest& request) {
  std::string error;
  const auto data = ReadPlotSource({request.inputPath, request.histogram}, error);
  if (!data) return error;
  // Refused before the drawing when the name is taken.
  auto file = cli::CompleteFile::Create(request.outputPath, error);
  if (!file) return error;
  const QByteArray bytes = RenderPicture(*data, request.format);
  if (bytes.isEmpty()) return "cannot draw " + request.outputPath;
  if (!file->Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))) ||
      !file->Commit()) {
    return "cannot write " + request.outputPath + ": " + file->ErrorText();
  }
  return {};
}

}  // namespace lr51::plot
