// The waits that the clock decides: the manual clock ends them when a test advances it,
// the system clock when the time has passed; neither calls a receiver that is gone.
#include <gtest/gtest.h>

#include <QObject>
#include <memory>
#include <string>
#include <vector>

#include "shell/SystemClock.h"
#include "shell/testing/ManualClock.h"
#include "shell/testing/WaitUntil.h"

namespace lr51 {
namespace {

using std::chrono::milliseconds;

TEST(ManualClockWaitTest, CallComesFromTheEventLoopOnceTheClockIsAdvancedToItsEnd) {
  ManualClock clock;
  QObject receiver;
  int calls = 0;
  clock.CallAfter(&receiver, milliseconds(1000), [&] { ++calls; });

  clock.Advance(milliseconds(999));
  ASSERT_TRUE(DispatchPosted());
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(clock.PendingCalls(), 1u);

  clock.Advance(milliseconds(1));
  EXPECT_EQ(calls, 0) << "called inside Advance, not from the event loop";
  ASSERT_TRUE(DispatchPosted());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(clock.PendingCalls(), 0u);

  clock.Advance(std::chrono::hours(1));
  ASSERT_TRUE(DispatchPosted());
  EXPECT_EQ(calls, 1);
}

TEST(ManualClockWaitTest, CallsComeInTheOrderOfTheirEndsAndADelayOfZeroAtOnce) {
  ManualClock clock;
  QObject receiver;
  std::vector<std::string> order;
  clock.CallAfter(&receiver, milliseconds(20), [&] { order.push_back("20"); });
  clock.CallAfter(&receiver, milliseconds(10), [&] { order.push_back("10 first"); });
  clock.CallAfter(&receiver, milliseconds(10), [&] { order.push_back("10 second"); });
  clock.CallAfter(&receiver, milliseconds(0), [&] { order.push_back("0"); });
  ASSERT_TRUE(DispatchPosted());
  EXPECT_EQ(order, (std::vector<std::string>{"0"}));

  clock.Advance(milliseconds(25));
  ASSERT_TRUE(DispatchPosted());
  EXPECT_EQ(order, (std::vector<std::string>{"0", "10 first", "10 second", "20"}));
}

TEST(ManualClockWaitTest, ReceiverThatIsGoneIsNotCalled) {
  ManualClock clock;
  int calls = 0;
  auto before = std::make_unique<QObject>();
  auto after = std::make_unique<QObject>();
  clock.CallAfter(before.get(), milliseconds(10), [&] { ++calls; });
  clock.CallAfter(after.get(), milliseconds(10), [&] { ++calls; });
  before.reset();  // gone before the wait is over
  clock.Advance(milliseconds(10));
  after.reset();  // gone while its call is posted
  ASSERT_TRUE(DispatchPosted());
  EXPECT_EQ(calls, 0);
}

TEST(SystemClockWaitTest, CallComesOnceTheTimeHasPassedAndNotForAReceiverThatIsGone) {
  SystemClock clock;
  QObject receiver;
  int calls = 0;
  const auto start = std::chrono::steady_clock::now();
  auto steady = std::chrono::steady_clock::time_point{};
  clock.CallAfter(&receiver, milliseconds(30), [&] {
    ++calls;
    steady = std::chrono::steady_clock::now();
  });
  auto gone = std::make_unique<QObject>();
  clock.CallAfter(gone.get(), milliseconds(10), [&] { calls += 100; });
  gone.reset();

  ASSERT_TRUE(WaitUntil([&] { return calls > 0; }));
  EXPECT_GE(steady - start, milliseconds(30));
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace lr51
