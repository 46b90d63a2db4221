#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>

#include "shell/StartMeasureThread.h"
#include "shell/testing/TestContext.h"
#include "shell/tests/NoInstrument.h"

namespace lr51 {
namespace {

class MeasureThreadTest : public ::testing::Test {
 protected:
  NoInstrument hid;
  TestContext test{hid};
  QWidget* view = reinterpret_cast<QWidget*>(0x2000);  // only the owner of the box
};

TEST_F(MeasureThreadTest, StartedThreadRunsTheBodyAndReportsWithoutBox) {
  std::atomic<int> ran{0};
  std::thread worker;
  ASSERT_TRUE(StartMeasureThread(test, view, worker, [&ran] { ran.fetch_add(1); }));
  ASSERT_TRUE(worker.joinable());
  worker.join();
  EXPECT_EQ(ran.load(), 1);
  EXPECT_EQ(test.debug.Lines(), std::vector<std::string>{"Success: Thread started\n"});
  EXPECT_EQ(test.messages.Count(), 0u);
}

void ExpectNotStarted(const TestContext& test, QWidget* view) {
  EXPECT_EQ(test.debug.Lines(), std::vector<std::string>{"Thread Error: Thread not started!\n"});
  ASSERT_EQ(test.messages.Count(), 1u);
  const RecordedBox box = test.messages.Box(0);
  EXPECT_EQ(box.caption, QStringLiteral("Thread Error"));
  EXPECT_EQ(box.text, QStringLiteral("Thread not started!"));
  EXPECT_EQ(box.icon, MessageIcon::kError);
  EXPECT_EQ(box.owner, view);
}

// The system refuses the thread: its stack cannot be had. std::thread throws then, and
// that is "not created", not the end of the program.
TEST_F(MeasureThreadTest, RefusedStartIsReportedWithErrorBox) {
  pthread_attr_t saved;
  ASSERT_EQ(pthread_getattr_default_np(&saved), 0);
  pthread_attr_t huge;
  pthread_attr_init(&huge);
  pthread_attr_setstacksize(&huge, std::size_t{1} << 52);
  ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
  bool ran = false;
  std::thread worker;
  const bool created = StartMeasureThread(test, view, worker, [&ran] { ran = true; });
  pthread_setattr_default_np(&saved);
  pthread_attr_destroy(&huge);
  pthread_attr_destroy(&saved);

  EXPECT_FALSE(created);
  EXPECT_FALSE(worker.joinable());
  EXPECT_FALSE(ran);
  ExpectNotStarted(test, view);
}

TEST_F(MeasureThreadTest, SecondWorkerOnTheSameThreadObjectIsRefused) {
  std::atomic<bool> release{false};
  std::thread worker;
  ASSERT_TRUE(StartMeasureThread(test, view, worker, [&release] {
    while (!release.load()) std::this_thread::yield();
  }));
  test.debug.Clear();
  bool secondRan = false;
  EXPECT_FALSE(StartMeasureThread(test, view, worker, [&secondRan] { secondRan = true; }));
  release.store(true);
  worker.join();
  EXPECT_FALSE(secondRan);
  ExpectNotStarted(test, view);
}

}  // namespace
}  // namespace lr51
