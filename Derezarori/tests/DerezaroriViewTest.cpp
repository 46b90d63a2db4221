// Derezarori's window without a run: form 101, the frame, the commands and their flags,
// the chart's settings, Connect, the amplification selector, Save with an empty list and
// the list's repaint rhythm.
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "Derezarori/tests/DerezaroriFixture.h"
#include "chart/ArgbColor.h"
#include "shell/CDynamicLayout.h"
#include "shell/DialogUnits.h"
#include "shell/testing/CPaintCounter.h"
#include "shell/testing/TextFit.h"

namespace lr51::derezarori {
namespace {

using ViewTest = DerezaroriFixture;

struct FormRow {
  int id;  // 0: the label with `text`
  const char* text;
  int x, y, cx, cy;
  DynamicSettings dynamic;
  bool visible;
};

const FormRow kFormRows[] = {
    {kChartControl, "", 242, 7, 363, 220, {0, 0, 100, 100}, true},
    {kDeviceBox, "", 54, 230, 80, 30, {0, 100, 0, 0}, false},
    {0, "Device", 7, 230, 19, 12, {0, 100, 0, 0}, false},
    {kAmplificationBox, "", 55, 244, 56, 30, {0, 100, 0, 0}, true},
    {0, "Amplification", 8, 244, 41, 12, {0, 100, 0, 0}, true},
    {kListControl, "", 7, 7, 229, 220, {0, 0, 0, 100}, true},
    {kStartTimeText, "", 459, 231, 146, 12, {100, 100, 0, 0}, true},
    {0, "Start", 434, 231, 22, 12, {100, 100, 0, 0}, true},
    {kDataCountText, "", 502, 244, 103, 12, {100, 100, 0, 0}, true},
    {0, "Data Count", 455, 244, 43, 12, {100, 100, 0, 0}, true},
};

QWidget* FindControl(QWidget* view, const FormRow& row) {
  if (row.id != 0) return view->findChild<QWidget*>(QString::number(row.id));
  for (QLabel* label : view->findChildren<QLabel*>()) {
    if (label->text() == QString::fromUtf8(row.text)) return label;
  }
  return nullptr;
}

// The place the template gives; a closed drop-down list is as high as its font needs, and
// a label is never narrower than its template, nor than its text.
QRect TemplateRect(QWidget* control, const FormRow& row) {
  QRect rect = DialogUnits::Dialog().Rect(row.x, row.y, row.cx, row.cy);
  if (qobject_cast<QComboBox*>(control)) rect.setHeight(control->sizeHint().height());
  if (qobject_cast<QLabel*>(control)) {
    EXPECT_GE(control->width(), rect.width()) << row.text;
    EXPECT_GE(control->width(), control->sizeHint().width()) << row.text;
    rect.setWidth(control->width());
  }
  return rect;
}

TEST_F(ViewTest, FormControlsAtTheirPlacesAndFollowingTheirSharesOnResize) {
  OpenWindow();
  EXPECT_EQ(View()->objectName(), QStringLiteral("101"));
  std::vector<QRect> initial;
  for (const FormRow& row : kFormRows) {
    QWidget* control = FindControl(View(), row);
    ASSERT_NE(control, nullptr) << row.id << " " << row.text;
    initial.push_back(TemplateRect(control, row));
    EXPECT_EQ(control->geometry(), initial.back()) << row.id << " " << row.text;
    EXPECT_EQ(control->isVisibleTo(View()), row.visible) << row.id << " " << row.text;
  }
  EXPECT_FALSE(Control<QComboBox>(kDeviceBox)->isEnabled());
  EXPECT_FALSE(Amplification()->isEnabled());
  EXPECT_EQ(Text(kStartTimeText), QString());
  EXPECT_EQ(Text(kDataCountText), QString());

  const QSize before = View()->size();
  frame->resize(frame->size() + QSize(200, 100));
  ASSERT_TRUE(Becomes([this] { return View()->size(); }, before + QSize(200, 100)));
  for (std::size_t i = 0; i < std::size(kFormRows); ++i) {
    const FormRow& row = kFormRows[i];
    EXPECT_EQ(FindControl(View(), row)->geometry(),
              DynamicRect(initial[i], {200, 100}, row.dynamic))
        << row.id << " " << row.text;
  }
  // The chart's scale follows its new height.
  EXPECT_DOUBLE_EQ(Chart()->scale, (Chart()->height() - 15) / 4095.0);
}

// Every text of the window fits its control; registered once more under the fonts the
// setup installs at 96 and 120 dpi (FONTS in CMakeLists.txt).
TEST_F(ViewTest, EveryTextFitsItsControl) {
  if (const auto missing = SetupFontsMissing()) GTEST_SKIP() << *missing;
  OpenWindow();
  EXPECT_TRUE(EveryTextFits(*frame));
}

TEST_F(ViewTest, FrameMenuToolbarAndStatusBar) {
  OpenWindow();
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("Derezarori"));

  const QList<QAction*> menus = frame->menuBar()->actions();
  ASSERT_EQ(menus.size(), 1);
  EXPECT_EQ(menus[0]->text(), QStringLiteral("&File"));
  QStringList items;
  for (QAction* a : menus[0]->menu()->actions()) items << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(items, (QStringList{"New", "Save", "-", "&Exit"}));
  EXPECT_EQ(menus[0]->menu()->actions()[3]->objectName(), QStringLiteral("57665"));

  auto* toolBar = frame->findChild<QToolBar*>(QStringLiteral("129"));
  ASSERT_NE(toolBar, nullptr);
  EXPECT_EQ(toolBar->windowTitle(), QStringLiteral("Standard"));
  EXPECT_EQ(toolBar->iconSize(), QSize(24, 24));
  QStringList buttons;
  for (QAction* a : toolBar->actions()) {
    buttons << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    if (!a->isSeparator()) {
      EXPECT_FALSE(a->icon().pixmap(24, 24).isNull()) << a->objectName().toStdString();
    }
  }
  EXPECT_EQ(buttons, (QStringList{"32777", "32779", "-", "32772", "32771", "32784"}));

  EXPECT_EQ(frame->statusBar()->findChild<QLabel*>(QStringLiteral("57345"))->text(),
            QStringLiteral("Bereit"));
  // This test program carries Derezarori's file version.
  EXPECT_EQ(frame->statusBar()->findChild<QLabel*>(QStringLiteral("101"))->text(),
            QStringLiteral("1.0.4.0"));
}

TEST_F(ViewTest, CommandStringsAndFlagsAfterTheInitialUpdate) {
  OpenWindow();
  struct Row {
    int id;
    const char* prompt;
    const char* tip;
    bool enabled;
  };
  const Row rows[] = {
      {kNewCommand, "New Measurement", "New", true},
      {kSaveCommand, "Save table into CSV-File", "Save Table", true},
      {kConnectCommand, "Connect to LR51-K7", "Connect", true},
      {kRunCommand, "Run Measurement", "Run", false},
      {kStopCommand, "Stop Measurement", "Stop", false},
  };
  for (const Row& row : rows) {
    QAction* action = Command(row.id);
    ASSERT_NE(action, nullptr) << row.id;
    EXPECT_EQ(action->data().toInt(), row.id);
    EXPECT_EQ(action->statusTip(), QString::fromUtf8(row.prompt)) << row.id;
    EXPECT_EQ(action->toolTip(), QString::fromUtf8(row.tip)) << row.id;
    EXPECT_EQ(action->isEnabled(), row.enabled) << row.id;
  }
}

TEST_F(ViewTest, ChartAndListSettingsOfTheInitialUpdate) {
  OpenWindow();
  const CGraph* chart = Chart();
  EXPECT_EQ(chart->valueMax, 4095);
  EXPECT_DOUBLE_EQ(chart->scale, (chart->height() - 15) / 4095.0);
  EXPECT_EQ(chart->lineColor, 0xFFD224DBu);
  EXPECT_EQ(chart->verticalGridCount, 10);
  EXPECT_EQ(chart->horizontalGridCount, 10);
  EXPECT_TRUE(chart->verticalGridOn);
  EXPECT_TRUE(chart->horizontalGridOn);
  EXPECT_EQ(chart->verticalGridColor, 0x80AEAEAEu);
  EXPECT_EQ(chart->horizontalGridColor, 0x80AEAEAEu);
  EXPECT_EQ(chart->xLabel, QStringLiteral("Value"));
  EXPECT_EQ(chart->yLabel, QStringLiteral("Count"));
  EXPECT_EQ(chart->xLabelBackColor, 0xFFCCFF00u);
  EXPECT_EQ(chart->xLabelTextColor, 0xFF000000u);
  EXPECT_EQ(chart->yLabelBackColor, 0xFFE900FFu);
  EXPECT_EQ(chart->yLabelTextColor, 0xFFFFFFFFu);
  EXPECT_TRUE(chart->drawDots);
  EXPECT_EQ(chart->backgroundColor, 0xFFFFFFFFu);  // left as constructed

  COwnListCtrl* list = List();
  QStringList titles;
  std::vector<int> widths;
  for (int c = 0; c < list->horizontalHeader()->count(); ++c) {
    titles << list->model()->headerData(c, Qt::Horizontal).toString();
    widths.push_back(list->columnWidth(c));
    EXPECT_EQ(
        list->model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
            Qt::AlignHorizontal_Mask,
        Qt::AlignLeft);
  }
  EXPECT_EQ(titles, (QStringList{"Value", "Count", "Timestamp", "%"}));
  // The widths of the system's dialog font, scaled to this one, and wide enough for the
  // widest text of the column.
  const int baseX = DialogUnits::Dialog().BaseX();
  const char* widest[] = {"65535", "4294967295", "00.00.0000 00:00:00 000", "100.000"};
  const int reference[] = {50, 90, 140, 75};
  for (int c = 0; c < 4; ++c) {
    EXPECT_GE(widths[c], (reference[c] * baseX + 3) / 6) << c;
    EXPECT_GT(widths[c], list->fontMetrics().horizontalAdvance(QString::fromLatin1(widest[c])) + 8)
        << c;
  }
  EXPECT_TRUE(list->showGrid());
  EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_FALSE(list->verticalHeader()->isVisible());
  EXPECT_TRUE(list->updatesEnabled());
}

TEST_F(ViewTest, TabMovesThroughTheFormInTemplateOrder) {
  OpenWindow();
  ConnectOnDemand();
  // A list with rows, its first cell current: there are cells that Tab could walk.
  Trigger(kRunCommand);
  ASSERT_TRUE(WaitForTake(0));
  Emit({3, 512});
  ASSERT_TRUE(WaitForTake(2));
  StopWith(7);
  ASSERT_EQ(Model()->rowCount(), 3);
  // The wait window of Stop took the activation along when it went; a window manager
  // gives it back to the frame, the offscreen platform does not.
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  List()->setCurrentIndex(Model()->index(0, 0));
  List()->setFocus();
  ASSERT_TRUE(WaitUntil([this] { return List()->hasFocus(); })) << "the list has no focus";
  // From the list, Tab leaves it (it does not walk its cells) and wraps to the selector.
  QTest::keyClick(List(), Qt::Key_Tab);
  EXPECT_TRUE(WaitUntil([this] { return Amplification()->hasFocus(); }))
      << "the focus is on "
      << Describe(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                              : QStringLiteral("nothing"));
}

TEST_F(ViewTest, ConnectWithoutInstrumentSaysSoAndRunStaysOff) {
  sim.Unplug(instrument);
  OpenWindow();
  Trigger(kConnectCommand);
  ASSERT_EQ(context.messages.Count(), 1u);
  const RecordedBox box = context.messages.Box(0);
  EXPECT_EQ(box.text, QStringLiteral("No Lumenrider51-K7 found"));
  EXPECT_EQ(box.caption, QStringLiteral("Device Error"));
  EXPECT_EQ(box.icon, MessageIcon::kError);
  EXPECT_EQ(Commands(), (std::vector<bool>{true, true, true, false, false}));
  EXPECT_FALSE(Amplification()->isEnabled());
}

// The stage the instrument reports in byte 5 is selected after Connect.
struct StageCase {
  int stage;  // the instrument's active stage; -1: it does not answer at all
  int selected;
  const char* firstEntry;
};

void PrintTo(const StageCase& c, std::ostream* os) { *os << "stage " << c.stage; }

class ConnectTest : public DerezaroriFixture, public ::testing::WithParamInterface<StageCase> {};

TEST_P(ConnectTest, SelectsTheStageOfByte5) {
  const StageCase& c = GetParam();
  if (c.stage >= 0) {
    const std::uint8_t setStage[] = {0x00, static_cast<std::uint8_t>(c.stage)};
    ASSERT_EQ(
        instrument.OpenInterface(SimInterface::kMeasurement, OpenMode::kWorking)->Write(setStage),
        2);
  } else {
    instrument.SetNoAnswer(true);
  }
  OpenWindow();
  ConnectOnDemand();
  EXPECT_EQ(context.messages.Count(), 0u);
  EXPECT_EQ(Amplification()->currentIndex(), c.selected);
  ASSERT_EQ(Amplification()->count(), 6);
  EXPECT_EQ(Amplification()->itemText(0), QString::fromLatin1(c.firstEntry));
  EXPECT_TRUE(Amplification()->isEnabled());
  // The device box, hidden, lists the serial number of the configuration.
  EXPECT_EQ(Control<QComboBox>(kDeviceBox)->currentText(),
            c.stage >= 0 ? QStringLiteral("0001A2B3") : QStringLiteral("00000000"));
  EXPECT_TRUE(Control<QComboBox>(kDeviceBox)->isEnabled());
  EXPECT_EQ(Commands(), (std::vector<bool>{true, true, true, true, false}));
}

INSTANTIATE_TEST_SUITE_P(Codes, ConnectTest,
                         ::testing::Values(StageCase{3, 3, "10^3"},   // 0x20: the fourth entry
                                           StageCase{0, 0, "10^3"},   // 0x04: the first
                                           StageCase{5, 5, "10^3"},   // 0x80: the sixth
                                           StageCase{-1, -1, "10^0"}  // no answer: none
                                           ),
                         [](const auto& info) {
                           const int stage = info.param.stage;
                           return stage < 0 ? std::string("NoAnswer")
                                            : "Stage" + std::to_string(stage);
                         });

TEST_F(ViewTest, ConnectListsTheSixStagesOfTheConfiguration) {
  OpenWindow();
  ConnectOnDemand();
  QStringList entries;
  for (int i = 0; i < Amplification()->count(); ++i) entries << Amplification()->itemText(i);
  EXPECT_EQ(entries, (QStringList{"10^3", "10^4", "10^5", "10^6", "10^7", "10^8"}));
}

TEST_F(ViewTest, ChoosingTheFourthEntrySendsStage3) {
  OpenWindow();
  ConnectOnDemand();
  ASSERT_EQ(Amplification()->currentIndex(), 0);
  Amplification()->setFocus();
  for (int i = 0; i < 3; ++i) QTest::keyClick(Amplification(), Qt::Key_Down);
  EXPECT_EQ(Amplification()->currentIndex(), 3);
  const auto written = instrument.WrittenTo(SimInterface::kMeasurement);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.back(), (std::vector<std::uint8_t>{0x00, 0x03}));
  EXPECT_EQ(instrument.ActiveStage(), 3);
}

// The desktop's keys for New and Save reach the commands (Exit's, Ctrl+Q where the
// desktop has it, is tried under X11 by e2e/test_desktop_keys.py: the offscreen platform
// has no key for it).
TEST_F(ViewTest, TheDesktopsKeysReachNewAndSave) {
  OpenWindow();
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  for (const auto& [key, command] :
       {std::pair{Qt::Key_N, kNewCommand}, std::pair{Qt::Key_S, kSaveCommand}}) {
    QSignalSpy triggered(Command(command), &QAction::triggered);
    QTest::keyClick(frame.get(), key, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1) << command;
  }
  ASSERT_EQ(context.messages.Count(), 1u);
  EXPECT_EQ(context.messages.Box(0).text, QStringLiteral("No data available")) << "Save ran";
}

TEST_F(ViewTest, SaveBeforeAnyRunReportsNoData) {
  OpenWindow();
  ConnectOnDemand();
  Trigger(kSaveCommand);
  ASSERT_EQ(context.messages.Count(), 1u);
  EXPECT_EQ(context.messages.Box(0).text, QStringLiteral("No data available"));
  EXPECT_EQ(context.messages.Box(0).caption, QStringLiteral("Data Error"));
  EXPECT_EQ(context.messages.Box(0).icon, MessageIcon::kError);
  EXPECT_TRUE(context.files.SaveRequests().empty());
  EXPECT_EQ(View()->LastSaveName(), QString());
}

// Counts the paints of the list's rows.
using testing::CPaintCounter;

TEST_F(ViewTest, ListIsRepaintedOnEveryEleventhTickOnly) {
  OpenWindow();
  CPaintCounter counter;
  List()->viewport()->installEventFilter(&counter);
  ASSERT_TRUE(DispatchPosted());  // the repaints of the opening are over
  std::vector<int> repainted;
  for (int tick = 1; tick <= 34; ++tick) {
    const int before = counter.paints;
    View()->OnTimer(kRedrawTimer);
    QCoreApplication::processEvents();
    if (counter.paints > before) repainted.push_back(tick);
  }
  EXPECT_EQ(repainted, (std::vector<int>{12, 23, 34}));
  EXPECT_FALSE(List()->updatesEnabled());  // every tick leaves drawing off

  // Another timer's tick changes nothing; a size change draws the list again.
  View()->OnTimer(kRedrawTimer + 1);
  frame->resize(frame->size() + QSize(10, 10));
  EXPECT_TRUE(WaitUntil([this] { return List()->updatesEnabled(); })) << "drawing stays off";
}

}  // namespace
}  // namespace lr51::derezarori
