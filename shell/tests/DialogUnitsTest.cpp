#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QWidget>

#include "shell/CDynamicLayout.h"
#include "shell/DialogUnits.h"

namespace lr51 {
namespace {

TEST(DialogUnitsTest, UnitsToPixelsAsTable) {
  struct Case {
    int baseX, baseY, du, x, y;
  };
  const Case cases[] = {
      {6, 13, 0, 0, 0},       {6, 13, 4, 6, 7},    {6, 13, 8, 12, 13},  {6, 13, 1, 2, 2},
      {6, 13, 2, 3, 3},       {6, 13, 3, 5, 5},    {6, 13, 50, 75, 81}, {7, 16, 7, 12, 14},
      {7, 16, 186, 326, 372}, {6, 13, -4, -6, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.baseX << "x" << c.baseY << " du " << c.du);
    const DialogUnits units(c.baseX, c.baseY);
    EXPECT_EQ(units.X(c.du), c.x);
    EXPECT_EQ(units.Y(c.du), c.y);
  }
}

TEST(DialogUnitsTest, RectMapsBothEdgesSoNeighboursKeepTouching) {
  const DialogUnits units(6, 13);
  const QRect left = units.Rect(7, 7, 3, 5);
  const QRect right = units.Rect(10, 7, 3, 5);
  EXPECT_EQ(left.x() + left.width(), right.x());
  EXPECT_EQ(units.Rect(0, 0, 8, 8), QRect(0, 0, 12, 13));
}

TEST(DialogUnitsTest, BaseUnitsComeFromTheDialogFont) {
  const QFont font = DialogFont();
  EXPECT_EQ(font.pointSize(), 8);
  const QFontMetrics metrics(font);
  const DialogUnits units = DialogUnits::Dialog();
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  EXPECT_EQ(units.BaseX(), (letters / 26 + 1) / 2);
  EXPECT_EQ(units.BaseY(), metrics.height());
  EXPECT_GT(units.BaseX(), 2);

  QWidget control;
  PlaceControl(&control, units, 7, 14, 50, 14);
  EXPECT_EQ(control.geometry(), units.Rect(7, 14, 50, 14));
}

TEST(DynamicLayoutTest, MoveAndGrowPercentagesAsTable) {
  struct Case {
    DynamicSettings s;
    QSize delta;
    QRect expected;
  };
  const QRect initial(10, 20, 100, 50);
  const Case cases[] = {
      {{0, 0, 0, 0}, {40, 30}, {10, 20, 100, 50}},
      {{100, 0, 0, 0}, {40, 30}, {50, 20, 100, 50}},
      {{0, 100, 0, 0}, {40, 30}, {10, 50, 100, 50}},
      {{0, 0, 100, 100}, {40, 30}, {10, 20, 140, 80}},
      {{50, 50, 50, 50}, {40, 30}, {30, 35, 120, 65}},
      {{50, 0, 50, 0}, {3, 0}, {12, 20, 102, 50}},  // 1.5 rounds to 2
      {{100, 100, 0, 0}, {-20, -10}, {-10, 10, 100, 50}},
      {{0, 0, 25, 75}, {0, 0}, {10, 20, 100, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.s.moveX << "/" << c.s.moveY << "/" << c.s.growX << "/" << c.s.growY << " by "
                 << c.delta.width() << "x" << c.delta.height());
    EXPECT_EQ(DynamicRect(initial, c.delta, c.s), c.expected);
  }
}

TEST(DynamicLayoutTest, ControlsFollowTheWindowFromItsInitialSize) {
  QWidget window;
  window.resize(300, 200);
  auto* list = new QWidget(&window);
  list->setGeometry(10, 10, 280, 150);
  auto* button = new QWidget(&window);
  button->setGeometry(220, 170, 70, 20);
  auto* fixed = new QWidget(&window);
  fixed->setGeometry(10, 170, 70, 20);
  CDynamicLayout layout(&window);
  layout.Add(list, {0, 0, 100, 100});
  layout.Add(button, {100, 100, 0, 0});
  layout.Start();
  window.show();

  window.resize(400, 260);
  EXPECT_EQ(list->geometry(), QRect(10, 10, 380, 210));
  EXPECT_EQ(button->geometry(), QRect(320, 230, 70, 20));
  EXPECT_EQ(fixed->geometry(), QRect(10, 170, 70, 20));

  window.resize(300, 200);
  EXPECT_EQ(list->geometry(), QRect(10, 10, 280, 150)) << "back to the start, not drifting";
  EXPECT_EQ(window.minimumSize(), QSize(300, 200));
}

}  // namespace
}  // namespace lr51
