// BusyGuard: one handler at a time, and a close asked for meanwhile carried out once the
// work in progress is over.
#include "shell/BusyGuard.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QWidget>
#include <memory>

#include "shell/testing/WaitUntil.h"

namespace lr51 {
namespace {

class CCountedWindow final : public QWidget {
 public:
  int closes = 0;

 protected:
  void closeEvent(QCloseEvent* e) override {
    ++closes;
    QWidget::closeEvent(e);
  }
};

TEST(BusyGuardTest, AHandlerInsideAnotherIsTurnedAwayUntilTheFirstIsOver) {
  BusyGuard guard;
  EXPECT_FALSE(guard.Busy());
  {
    const BusyGuard::Scope outer = guard.Enter();
    ASSERT_TRUE(outer);
    EXPECT_TRUE(guard.Busy());
    const BusyGuard::Scope inner = guard.Enter();
    EXPECT_FALSE(inner);
    EXPECT_TRUE(guard.Busy());  // the turned-away handler leaving does not end the work
  }
  EXPECT_FALSE(guard.Busy());
  const BusyGuard::Scope again = guard.Enter();
  EXPECT_TRUE(again);
}

TEST(BusyGuardTest, CloseAskedWhileBusyHappensOnceWhenTheWorkIsOver) {
  BusyGuard guard;
  CCountedWindow window;
  window.show();
  EXPECT_FALSE(guard.DeferClose(&window));  // not busy: the caller closes now
  {
    const BusyGuard::Scope work = guard.Enter();
    EXPECT_FALSE(guard.CloseAsked());
    EXPECT_TRUE(guard.DeferClose(&window));
    EXPECT_TRUE(guard.DeferClose(&window));
    EXPECT_TRUE(guard.CloseAsked());  // the work may leave the rest
    ASSERT_TRUE(DispatchPosted());
    EXPECT_EQ(window.closes, 0);  // not inside the work
    EXPECT_TRUE(window.isVisible());
  }
  EXPECT_EQ(window.closes, 0);  // not inside the handler that held the scope either
  EXPECT_FALSE(guard.CloseAsked());
  ASSERT_TRUE(DispatchPosted());
  EXPECT_EQ(window.closes, 1);
  EXPECT_FALSE(window.isVisible());

  // Shown again, the window is not closed by the next work: no close is left over.
  window.show();
  { const BusyGuard::Scope work = guard.Enter(); }
  ASSERT_TRUE(DispatchPosted());
  EXPECT_EQ(window.closes, 1);
  EXPECT_TRUE(window.isVisible());
}

TEST(BusyGuardTest, WindowGoneBeforeTheWorkEndsIsNotClosed) {
  BusyGuard guard;
  auto window = std::make_unique<CCountedWindow>();
  {
    const BusyGuard::Scope work = guard.Enter();
    EXPECT_TRUE(guard.DeferClose(window.get()));
    window.reset();
  }
  EXPECT_TRUE(DispatchPosted());
}

}  // namespace
}  // namespace lr51
