// The check that every text of a window fits its control: each kind of control it walks,
// once with room for its text and once a few pixels short of it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <functional>
#include <memory>

#include "shell/testing/TextFit.h"

namespace lr51 {
namespace {

struct Row {
  const char* name;
  const char* widest;  // the line that needs the most room, as painted
  std::function<QWidget*(QWidget* window)> make;
};

const Row kRows[] = {
    {"QLabel", "Amplification",
     [](QWidget* w) { return new QLabel(QStringLiteral("Amplification"), w); }},
    {"QLabel with a mnemonic and two lines", "(0 for endless)",
     [](QWidget* w) { return new QLabel(QStringLiteral("&Seconds\n(0 for endless)"), w); }},
    {"QPushButton", "DateString",
     [](QWidget* w) { return new QPushButton(QStringLiteral("DateString"), w); }},
    {"QCheckBox", "Set as Startup",
     [](QWidget* w) { return new QCheckBox(QStringLiteral("Set as Startup"), w); }},
    {"QComboBox's longest item", "10^8 and more",
     [](QWidget* w) {
       auto* box = new QComboBox(w);
       box->addItems({QStringLiteral("0"), QStringLiteral("10^8 and more"), QStringLiteral("1")});
       return box;
     }},
    {"QGroupBox's title", "Counters",
     [](QWidget* w) { return new QGroupBox(QStringLiteral("Counters"), w); }},
};

// The least width at which the control's text fits, by the check itself, is at least the
// text's advance; one pixel less is reported, naming the text; hidden, it is not looked at.
TEST(CutTexts, EachKindFitsFromItsWidthOnAndIsCutOnePixelShort) {
  for (const Row& row : kRows) {
    QWidget window;
    window.resize(800, 100);
    QWidget* control = row.make(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int width = 0;
    do {
      control->setGeometry(10, 10, ++width, 30);
    } while (width < 700 && !CutTexts(window).empty());
    ASSERT_LT(width, 700) << row.name << " never fits";
    EXPECT_GE(width, control->fontMetrics().horizontalAdvance(QString::fromUtf8(row.widest)))
        << row.name;
    control->setGeometry(10, 10, width - 1, 30);
    const std::vector<std::string> cut = CutTexts(window);
    ASSERT_EQ(cut.size(), 1u) << row.name;
    EXPECT_NE(cut[0].find(std::string(row.widest).substr(0, 4)), std::string::npos) << cut[0];
    control->hide();
    EXPECT_EQ(CutTexts(window), std::vector<std::string>{}) << row.name << " hidden";
  }
}

// A label that fits by running wider than its place must not cover the control beside it;
// a group box around it is no neighbour.
TEST(CutTexts, ALabelsTextRunningIntoTheControlBesideItIsTold) {
  QWidget window;
  window.resize(400, 100);
  auto* group = new QGroupBox(&window);
  group->setGeometry(0, 0, 400, 100);
  auto* label = new QLabel(QStringLiteral("Amplification"), &window);
  auto* box = new QComboBox(&window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const int text = label->fontMetrics().horizontalAdvance(label->text());
  label->setGeometry(10, 10, text + 40, 20);
  box->setGeometry(10 + text + 2, 10, 60, 20);
  EXPECT_EQ(CutTexts(window), std::vector<std::string>{});
  box->move(10 + text - 5, 10);
  EXPECT_EQ(CutTexts(window),
            (std::vector<std::string>{"QLabel 'Amplification': runs 5 px into QComboBox"}));
  box->move(10 + text - 5, 31);
  EXPECT_EQ(CutTexts(window), std::vector<std::string>{}) << "below it";
}

// A list's column titles count as the list's texts.
TEST(CutTexts, AListsColumnTitleNarrowerThanItsTextIsCut) {
  QTableView view;
  QStandardItemModel model(0, 2);
  model.setHorizontalHeaderLabels({QStringLiteral("Value"), QStringLiteral("Time last seen")});
  view.setModel(&model);
  view.resize(400, 200);
  view.horizontalHeader()->resizeSection(0, 200);
  view.horizontalHeader()->resizeSection(1, 20);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const std::vector<std::string> cut = CutTexts(view);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].rfind("QHeaderView 'Time last seen': ", 0), 0u) << cut[0];
  EXPECT_NE(cut[0].find(" px in "), std::string::npos) << cut[0];
}

}  // namespace
}  // namespace lr51
