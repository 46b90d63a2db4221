// The chart on a screen of two device pixels per pixel: the paint builds its picture at the
// window's device pixel ratio, with the geometry in logical pixels, so that lines and
// captions are drawn with the screen's own pixels instead of being scaled up.
#include <gtest/gtest.h>

#include <QBackingStore>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QTest>
#include <QWidget>
#include <cstdint>
#include <cstdlib>

#include "chart/CGraph.h"
#include "chart/ChartPicture.h"
#include "chart/tests/SamePixels.h"

namespace {
// The whole program runs on such a screen: set before main() makes the QApplication.
const bool kTwoDevicePixelsEach = setenv("QT_SCALE_FACTOR", "2", 1) == 0;
}  // namespace

namespace lr51 {
namespace {

// What the window shows of the chart, in device pixels: the window's backing store as the
// paint events left it (the offscreen screen's grabWindow cuts it to the logical size).
QImage Shown(QWidget& form, const CGraph& graph) {
  const auto* store = dynamic_cast<const QImage*>(form.backingStore()->paintDevice());
  if (store == nullptr) return {};
  QImage shown = store->convertToFormat(kPictureFormat);
  shown.setDevicePixelRatio(1);
  const qreal ratio = graph.devicePixelRatioF();
  return shown.copy(QRect(graph.pos() * ratio, graph.size() * ratio));
}

TEST(CGraphHighDensity, WindowShowsThePictureAtTheScreensPixelRatio) {
  ASSERT_TRUE(kTwoDevicePixelsEach);
  const QColor around(0x30, 0x80, 0xC0);
  QWidget form;
  QPalette palette = form.palette();
  palette.setColor(QPalette::Window, around);
  form.setPalette(palette);
  form.resize(240, 190);
  auto* graph = new CGraph(&form);
  graph->setGeometry(20, 15, 200, 150);
  graph->UpdateScale();
  // 140 pixels of plot height in 10 steps: every horizontal grid line on a whole pixel.
  graph->horizontalGridOn = true;
  graph->horizontalGridCount = 10;
  graph->horizontalGridColor = 0xFF00C000u;
  for (const std::int32_t v : {100, 4000, 2000, 3000}) graph->AppendPoint(v);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_EQ(2.0, graph->devicePixelRatioF());
  graph->repaint();
  const QImage shown = Shown(form, *graph);
  ASSERT_EQ(QSize(400, 300), shown.size());

  // The picture 2 logical pixels in, the strips beside it the form's background.
  QImage picture = NewPicture(graph->size(), 2);
  graph->Render(picture);
  picture.setDevicePixelRatio(1);
  EXPECT_TRUE(SamePixels(picture.copy(0, 0, 396, 296), shown.copy(4, 4, 396, 296)));
  int strips = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      if (x < 4 || y < 4) strips += shown.pixel(x, y) == around.rgb() ? 0 : 1;
    }
  }
  EXPECT_EQ(0, strips) << "pixels of the strips without the form's background";

  // Sharp: the one-pixel grid line at y = 19 covers device rows 37 and 38 (of the picture)
  // fully and nothing beside them; scaled up from a logical picture it would be four rows
  // of half strength.
  const int x = 4 + 2 * 100;
  EXPECT_EQ(qRgb(0, 0xC0, 0), shown.pixel(x, 4 + 37));
  EXPECT_EQ(qRgb(0, 0xC0, 0), shown.pixel(x, 4 + 38));
  EXPECT_EQ(qRgb(0xFF, 0xFF, 0xFF), shown.pixel(x, 4 + 36));
  EXPECT_EQ(qRgb(0xFF, 0xFF, 0xFF), shown.pixel(x, 4 + 39));
}

}  // namespace
}  // namespace lr51
