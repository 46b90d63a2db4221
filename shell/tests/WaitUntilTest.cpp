// The waits of the window tests: they end when the condition comes, fail when it does
// not, and get the window thread's work done meanwhile.
#include "shell/testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <thread>

namespace lr51 {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

TEST(WaitUntilTest, EndsAsSoonAsATimerOrAWorkerMakesTheConditionTrue) {
  bool fired = false;
  QTimer::singleShot(milliseconds(20), [&] { fired = true; });
  const auto start = steady_clock::now();
  EXPECT_TRUE(WaitUntil([&] { return fired; }, milliseconds(20000)));
  EXPECT_LT(steady_clock::now() - start, milliseconds(10000));

  // A worker changes what the condition reads without any event.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    std::this_thread::sleep_for(milliseconds(20));
    done = true;
  });
  EXPECT_TRUE(WaitUntil([&] { return done.load(); }, milliseconds(20000)));
  worker.join();
}

TEST(WaitUntilTest, ConditionThatNeverHoldsFailsAfterTheBound) {
  const auto start = steady_clock::now();
  EXPECT_FALSE(WaitUntil([] { return false; }, milliseconds(100)));
  const auto waited = steady_clock::now() - start;
  EXPECT_GE(waited, milliseconds(100));
  EXPECT_LT(waited, milliseconds(5000));
}

TEST(WaitUntilTest, DeferredDeletionIsCarriedOut) {
  QPointer<QObject> doomed = new QObject;
  doomed->deleteLater();
  EXPECT_TRUE(WaitUntil([&] { return doomed.isNull(); }, milliseconds(5000)));
}

TEST(BecomesTest, FailureNamesTheValueSeenLastAndTheOneExpected) {
  int reads = 0;
  const ::testing::AssertionResult late =
      Becomes([&] { return QString::fromLatin1(++reads > 1 ? "later" : "first"); },
              QStringLiteral("wanted"), milliseconds(20));
  EXPECT_FALSE(late);
  EXPECT_EQ(std::string(late.message()), "still \"later\" after 20 ms, not \"wanted\"");
  EXPECT_TRUE(Becomes([] { return QSize(2, 3); }, QSize(2, 3), milliseconds(0)));
}

TEST(DispatchPostedTest, DeliversWhatAWorkerQueuedBeforeAndWaitsForNoTimer) {
  QObject receiver;
  int calls = 0;
  std::thread worker([&] {
    QMetaObject::invokeMethod(
        &receiver, [&] { ++calls; }, Qt::QueuedConnection);
  });
  worker.join();
  bool timerFired = false;
  QTimer::singleShot(milliseconds(60000), &receiver, [&] { timerFired = true; });

  const auto start = steady_clock::now();
  ASSERT_TRUE(DispatchPosted());
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(timerFired);
  EXPECT_LT(steady_clock::now() - start, milliseconds(10000));
}

}  // namespace
}  // namespace lr51
