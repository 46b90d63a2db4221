// A worker appends to the chart while the window thread paints it: the series is only touched
// under its lock, and the worker never asks the window for its size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "chart/CGraph.h"
#include "chart/ChartPicture.h"

// Qt's raster painter hands large fills to its own thread pool and synchronises it inside
// the uninstrumented Qt libraries, where ThreadSanitizer sees only the memory calls. Those
// are left out; every access of ours stays checked. Weak, so a shared test main may set it.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
extern "C" __attribute__((weak)) const char* __tsan_default_options() {
  return "ignore_noninstrumented_modules=1";
}
#endif
#endif

namespace lr51 {
namespace {

std::vector<std::int32_t> Range(std::int32_t first, std::int32_t count) {
  std::vector<std::int32_t> values;
  for (std::int32_t v = first; v < first + count; ++v) values.push_back(v);
  return values;
}

TEST(CGraphThreads, WorkerAppendsAndClearsWhileTheWindowPaints) {
  CGraph graph;
  graph.resize(800, 300);
  graph.UpdateScale();
  graph.show();
  std::atomic<bool> stop{false};
  std::int32_t last = -1;
  std::thread worker([&] {
    std::int32_t v = 0;
    while (!stop.load()) {
      graph.AppendPoint(v);
      if (++v % 3000 == 0) graph.ClearPoints();
    }
    last = v - 1;
  });
  for (int frame = 0; frame < 40; ++frame) {
    QImage image(graph.size(), kPictureFormat);
    graph.Render(image);
    graph.repaint();  // the real paint event, on the window thread
  }
  stop.store(true);
  worker.join();
  // Whatever was painted meanwhile, the series is the newest run since the last clear.
  const std::vector<std::int32_t> held = graph.Points();
  const std::int32_t sinceClear = (last + 1) % 3000;
  EXPECT_EQ(Range(last + 1 - std::min<std::int32_t>(785, sinceClear),
                  std::min<std::int32_t>(785, sinceClear)),
            held);
}

// The width a worker goes by is the one the window thread published on its last resize.
TEST(CGraphThreads, WorkerKeepsTheSeriesWithinThePublishedWidth) {
  CGraph graph;
  graph.resize(800, 300);
  graph.show();
  const auto onWorker = [&](std::int32_t first, std::int32_t count) {
    std::thread worker([&] {
      for (std::int32_t v = first; v < first + count; ++v) graph.AppendPoint(v);
    });
    worker.join();
  };
  onWorker(0, 786);
  EXPECT_EQ(Range(1, 785), graph.Points());
  graph.resize(400, 300);  // narrower: the series keeps its length
  onWorker(786, 5);
  EXPECT_EQ(Range(6, 785), graph.Points());
  graph.resize(1000, 300);  // wider: room for 985
  onWorker(791, 10);
  EXPECT_EQ(Range(6, 795), graph.Points());
}

}  // namespace
}  // namespace lr51
