#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QTimer>

#include "shell/CWaitDlg.h"
#include "shell/WaitLoop.h"

namespace lr51 {
namespace {

QStringList LabelTexts(const QWidget& w) {
  QStringList texts;
  for (const QLabel* label : w.findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) texts << label->text();
  }
  return texts;
}

TEST(WaitDlgTest, TemplatesCarryTheirCaptionAndText) {
  struct Case {
    int templateId;
    const char* caption;
    const char* text;
    bool icon;
  };
  const Case cases[] = {
      {kIddWaitDerezarori, "", "Please Wait....", true},
      {kIddWaitTallyscribe, "Einen Moment...", "Bitte warten, die Messung wird beendet!", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateId);
    CWaitDlg wait(c.templateId, nullptr);
    EXPECT_EQ(wait.windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(LabelTexts(wait), QStringList{QString::fromUtf8(c.text)});
    const QLabel* icon = wait.findChild<QLabel*>(QStringLiteral("313"));
    EXPECT_EQ(icon != nullptr, c.icon);
    if (icon) {
      EXPECT_FALSE(icon->pixmap().isNull());
    }
    EXPECT_FALSE(wait.isModal());
  }
}

class WaitWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner.setGeometry(50, 60, 500, 300);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  }
  QWidget owner;
};

TEST_F(WaitWindowTest, EnterEscapeAndCloseDoNothing) {
  CWaitDlg wait(kIddWaitTallyscribe, &owner);
  wait.Create();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&wait));
  for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
    QTest::keyClick(&wait, key);
    QCoreApplication::processEvents();
    EXPECT_TRUE(wait.isVisible()) << "key " << key;
    EXPECT_EQ(wait.result(), 0);
  }
  EXPECT_FALSE(wait.close());
  EXPECT_TRUE(wait.isVisible());
  wait.Finish();
  EXPECT_FALSE(wait.isVisible());
}

TEST_F(WaitWindowTest, CentredOverItsOwner) {
  for (int templateId : {kIddWaitDerezarori, kIddWaitTallyscribe}) {
    CWaitDlg wait(templateId, &owner);
    wait.Create();
    const QPoint delta = wait.frameGeometry().center() - owner.frameGeometry().center();
    EXPECT_LE(delta.manhattanLength(), 2)
        << templateId << " off by " << delta.x() << "," << delta.y();
    wait.Finish();
  }
}

TEST_F(WaitWindowTest, WindowIsShownDuringTheWaitAndGoneAfterIt) {
  bool timerRan = false;
  QTimer::singleShot(30, &owner, [&timerRan] { timerRan = true; });
  int shownWhileWaiting = 0;
  WaitWithWindow(&owner, kIddWaitDerezarori, [&] {
    for (const CWaitDlg* w : owner.findChildren<CWaitDlg*>()) shownWhileWaiting += w->isVisible();
    return timerRan;  // the wait dispatches the owner's timers
  });
  EXPECT_TRUE(timerRan);
  EXPECT_GT(shownWhileWaiting, 0);
  EXPECT_TRUE(owner.findChildren<CWaitDlg*>().isEmpty());
}

TEST(WaitLoopTest, DispatchesEventsUntilTheConditionHolds) {
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start(1);
  WaitLoop([&ticks] { return ticks >= 3; });
  EXPECT_GE(ticks, 3);
  int tests = 0;
  WaitLoop([&tests] { return ++tests > 0; });
  EXPECT_EQ(tests, 1) << "a condition that holds already ends the wait at once";
}

}  // namespace
}  // namespace lr51
