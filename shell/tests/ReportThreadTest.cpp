#include <gtest/gtest.h>

#include <thread>

#include "shell/Report.h"
#include "shell/testing/TestContext.h"
#include "shell/tests/NoInstrument.h"

namespace lr51 {
namespace {

TEST(ReportThreadTest, WorkersReportThroughTheContextAtTheSameTime) {
  NoInstrument hid;
  TestContext test(hid);
  constexpr int kWorkers = 4;
  constexpr int kEach = 50;
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&test, w] {
      for (int i = 0; i < kEach; ++i) {
        ReportMessage(test.Context(), nullptr, QString::number(w), QStringLiteral("Worker"),
                      i % 2 == 0);
      }
    });
  }
  EXPECT_TRUE(test.messages.WaitForBoxes(kWorkers * kEach / 2));
  for (std::thread& t : workers) t.join();
  EXPECT_EQ(test.debug.Lines().size(), static_cast<std::size_t>(kWorkers * kEach));
  EXPECT_EQ(test.messages.Count(), static_cast<std::size_t>(kWorkers * kEach / 2));
  EXPECT_TRUE(test.debug.Contains("Worker: 3\n"));
  EXPECT_NE(test.messages.Box(0).thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace lr51
