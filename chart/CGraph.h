#pragma once
// The chart window of the suite: one series over a fixed frame of two axes, an optional grid
// on each axis and a caption box on each. The owner sets `valueMax`, calls UpdateScale and
// appends values; a value's horizontal place follows from its index alone.
//
// Threads: the chart belongs to the window thread. AppendPoint, ClearPoints and Points may
// also be called from a worker while the window paints; `points` is guarded for exactly that
// and AppendPoint on a worker uses the width the window thread last published instead of
// asking the window. Every other field is set on the window thread only.

#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "chart/ArgbColor.h"
#include "chart/CStaticPicture.h"
#include "chart/StaticPictureInputs.h"

class QPainter;

namespace lr51 {

class CGraph : public QWidget {
  Q_OBJECT

 public:
  explicit CGraph(QWidget* parent = nullptr);
  ~CGraph() override;

  // scale = (client height - 15) / valueMax. A non-positive valueMax leaves scale as it was.
  void UpdateScale();
  void SetAxisLabels(const QString& xText, const QString& yText);
  // Appends the value; when the series already holds at least (client width - 15) values
  // the oldest goes first. Any thread.
  void AppendPoint(std::int32_t value);
  // Any thread.
  void ClearPoints();
  // A copy of the series, oldest first. Any thread.
  std::vector<std::int32_t> Points() const;

  // Draws the whole chart into `image` as one fresh paint: nothing kept is used. The
  // image's logical size (its size over its device pixel ratio) is taken as the client size;
  // a null image draws nothing. Reads the fields and writes none. Window thread.
  void Render(QImage& image) const;

  // The picture of a paint at `pixelRatio` device pixels per logical pixel: the same picture
  // as Render's, built from the kept static picture (drawn anew only when one of its inputs
  // has changed since the last frame) with the series drawn over it. Null for a window
  // without pixels. Window thread.
  const QImage& Frame(qreal pixelRatio);

  // How many times the static part of the picture has been drawn for Frame.
  int StaticPictureDraws() const { return staticPicture.Draws(); }

  // Asks for a repaint like QWidget::update, but at most one per kFramePeriod: a series
  // published hundreds of times a second is shown at the rate a screen shows frames, and
  // the window thread does not spend a core painting pictures nobody can see. The last
  // request is never lost: it is painted at the end of the period. Window thread.
  void RequestRepaint();
  static constexpr std::chrono::milliseconds kFramePeriod{16};

  // Set by the owner, on the window thread, before it asks for a redraw.
  ArgbColor backgroundColor = 0xFFFFFFFFu;
  ArgbColor lineColor = 0xFF0000FFu;
  ArgbColor axisColor = 0xFFC0C0C0u;
  QFont labelFont;
  std::int32_t verticalGridCount = 1;
  std::int32_t horizontalGridCount = 1;
  bool verticalGridOn = false;
  bool horizontalGridOn = false;
  ArgbColor verticalGridColor = 0x64C0C0C0u;
  ArgbColor horizontalGridColor = 0x64C0C0C0u;
  double scale = 0.1;  // computed by UpdateScale; owners do not set it
  std::int32_t valueMax = 4095;
  QString xLabel = QStringLiteral("X-Axis");
  ArgbColor xLabelBackColor = 0xFFC0C0C0u;
  ArgbColor xLabelTextColor = 0xFFFFFFFFu;
  QString yLabel = QStringLiteral("Y-Axis");
  ArgbColor yLabelBackColor = 0xFFC0C0C0u;
  ArgbColor yLabelTextColor = 0xFFFFFFFFu;
  bool drawDots = false;
  float dotDiameter = 5.0f;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  StaticPictureInputs StaticInputs(QSize clientSize, qreal pixelRatio) const;
  void DrawSeries(QPainter& painter, const std::vector<std::int32_t>& series, int w, int h) const;

  // Held only for the access itself: a paint copies the series and draws from the copy.
  mutable std::mutex pointsMutex;
  std::vector<std::int32_t> points;
  // The client width as the window thread last saw it, for AppendPoint on a worker.
  std::atomic<int> publishedWidth{0};
  const std::thread::id windowThread;
  // When the last paint began, and whether a repaint waits for the end of the period.
  std::chrono::steady_clock::time_point lastPaint{};
  bool repaintPending = false;
  CStaticPicture staticPicture;
  QImage frame;  // kept so that a frame needs no fresh buffer of the window's size
};

}  // namespace lr51
