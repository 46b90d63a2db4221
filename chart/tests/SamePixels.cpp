#include "chart/tests/SamePixels.h"

#include <cstdio>

namespace lr51 {

::testing::AssertionResult SamePixels(const QImage& expected, const QImage& actual) {
  if (expected.size() != actual.size() || expected.format() != actual.format() ||
      expected.devicePixelRatio() != actual.devicePixelRatio()) {
    return ::testing::AssertionFailure()
           << "pictures of " << expected.width() << "x" << expected.height() << " at "
           << expected.devicePixelRatio() << " and " << actual.width() << "x" << actual.height()
           << " at " << actual.devicePixelRatio() << " (formats " << expected.format() << ", "
           << actual.format() << ")";
  }
  int differ = 0;
  QPoint first;
  for (int y = 0; y < expected.height(); ++y) {
    const auto* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
    const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
    for (int x = 0; x < expected.width(); ++x) {
      if (e[x] == a[x]) continue;
      if (differ++ == 0) first = {x, y};
    }
  }
  if (differ == 0) return ::testing::AssertionSuccess();
  char colours[48];
  std::snprintf(colours, sizeof colours, "%08X expected, %08X shown", expected.pixel(first),
                actual.pixel(first));
  return ::testing::AssertionFailure() << differ << " pixels differ, the first at (" << first.x()
                                       << ", " << first.y() << "): " << colours;
}

}  // namespace lr51
