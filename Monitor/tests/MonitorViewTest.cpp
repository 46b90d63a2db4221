// Monitor's window without a run: the form, the commands, Connect, the stage pick and the
// close, driven offscreen as a person would against the simulated instrument.
#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <functional>

#include "Monitor/tests/MonitorFixture.h"
#include "devicelib/MeasurementChannel.h"
#include "shell/CAboutDlg.h"
#include "shell/CDynamicLayout.h"
#include "shell/CloseAllDevices.h"
#include "shell/DialogUnits.h"
#include "shell/testing/TextFit.h"

namespace lr51::monitor {
namespace {

using ViewTest = MonitorFixture;

struct FormRow {
  int id;            // 0: found by its text
  const char* type;  // class name
  const char* text;
  int x, y, cx, cy;
  DynamicSettings dynamic;
  bool visible;
  bool enabled;
};

// Form 101 as a person sees it after start-up.
const FormRow kForm[] = {
    {1001, "QComboBox", "3", 55, 268, 52, 30, {0, 100, 0, 0}, true, false},
    {0, "QLabel", "Amplification", 7, 268, 40, 12, {0, 100, 0, 0}, true, true},
    {1002, "QLabel", "0", 354, 270, 73, 12, {100, 100, 0, 0}, true, true},
    {1003, "QComboBox", "", 55, 252, 120, 30, {0, 100, 0, 0}, false, true},
    {1004, "lr51::CGraph", "", 7, 7, 539, 239, {0, 0, 100, 100}, true, true},
    {0, "QLabel", "Device", 7, 252, 22, 12, {0, 100, 0, 0}, false, true},
    {1008, "QLabel", "0", 277, 270, 73, 12, {100, 100, 0, 0}, true, true},
    {1009, "QLabel", "Min", 277, 252, 73, 12, {100, 100, 0, 0}, true, true},
    {1010, "QLabel", "Actual", 354, 252, 73, 12, {100, 100, 0, 0}, true, true},
    {1011, "QLabel", "Max", 430, 252, 73, 12, {100, 100, 0, 0}, true, true},
    {1012, "QLabel", "0", 430, 270, 73, 12, {100, 100, 0, 0}, true, true},
    {1000, "QPushButton", "Reset", 507, 252, 35, 29, {100, 100, 0, 0}, true, true},
};

QWidget* FindControl(QWidget* view, const FormRow& row) {
  if (row.id != 0) return view->findChild<QWidget*>(QString::number(row.id));
  for (QLabel* label : view->findChildren<QLabel*>()) {
    if (label->text() == QString::fromUtf8(row.text)) return label;
  }
  return nullptr;
}

QString ShownText(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<QPushButton*>(w)) return button->text();
  if (auto* box = qobject_cast<QComboBox*>(w)) return box->currentText();
  return {};
}

TEST_F(ViewTest, FormHoldsEveryControlAtItsPlace) {
  OpenWindow();
  const DialogUnits du = DialogUnits::Dialog();
  EXPECT_EQ(View()->size(), du.Size(553, 293));
  for (const FormRow& row : kForm) {
    SCOPED_TRACE(row.id != 0 ? std::to_string(row.id) : row.text);
    QWidget* w = FindControl(View(), row);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->metaObject()->className(), row.type);
    EXPECT_EQ(ShownText(w), QString::fromUtf8(row.text));
    const QRect want = du.Rect(row.x, row.y, row.cx, row.cy);
    if (qobject_cast<QComboBox*>(w)) {
      // A closed drop-down list is as high as its font needs.
      EXPECT_EQ(w->geometry().topLeft(), want.topLeft());
      EXPECT_EQ(w->width(), want.width());
    } else if (row.id == 0) {
      // A label is never narrower than its template, nor than its text.
      EXPECT_EQ(w->geometry().topLeft(), want.topLeft());
      EXPECT_EQ(w->height(), want.height());
      EXPECT_GE(w->width(), want.width());
      EXPECT_GE(w->width(), w->sizeHint().width());
    } else {
      EXPECT_EQ(w->geometry(), want);
    }
    EXPECT_EQ(w->isVisibleTo(View()), row.visible);
    EXPECT_EQ(w->isEnabled(), row.enabled);
  }
  QStringList stages;
  for (int i = 0; i < Amplification()->count(); ++i) stages << Amplification()->itemText(i);
  EXPECT_EQ(stages, (QStringList{"3", "4", "5", "6", "7", "8"}));
}

TEST_F(ViewTest, ResizeMovesAndGrowsByTheFormsSharesAndTheScaleFollows) {
  OpenWindow();
  std::vector<QRect> before;
  for (const FormRow& row : kForm) before.push_back(FindControl(View(), row)->geometry());
  const QSize delta(240, 130);
  const QSize viewBefore = View()->size();

  for (const QSize& change : {delta, QSize(0, 0)}) {  // grow, then back to the start size
    frame->resize(frame->size() + change - (View()->size() - viewBefore));
    ASSERT_TRUE(Becomes([this] { return View()->size(); }, viewBefore + change));
    for (std::size_t i = 0; i < std::size(kForm); ++i) {
      SCOPED_TRACE(kForm[i].id != 0 ? std::to_string(kForm[i].id) : kForm[i].text);
      EXPECT_EQ(FindControl(View(), kForm[i])->geometry(),
                DynamicRect(before[i], change, kForm[i].dynamic));
    }
    EXPECT_DOUBLE_EQ(Chart()->scale, (Chart()->height() - 15) / 4095.0);
  }
}

// Every text of the window fits its control; registered once more under the fonts the
// setup installs at 96 and 120 dpi (FONTS in CMakeLists.txt).
TEST_F(ViewTest, EveryTextFitsItsControl) {
  if (const auto missing = SetupFontsMissing()) GTEST_SKIP() << *missing;
  OpenWindow();
  EXPECT_TRUE(EveryTextFits(*frame));
}

// The desktop's palette reaches the window, and only the window: a dark one gives a dark
// window (the strips beside the chart too) around a chart that keeps its designed colours.
TEST_F(ViewTest, ADarkPaletteGivesADarkWindowAroundAChartInItsOwnColours) {
  const QPalette before = QApplication::palette();
  QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x20, 0x20, 0x20));
  QApplication::setPalette(dark);
  OpenWindow();
  const QImage view = View()->grab().toImage();
  const QImage chart = Chart()->grab().toImage();
  QApplication::setPalette(before);
  const auto share = [](const QImage& image, QRect area, const std::function<bool(QColor)>& is) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) count += is(image.pixelColor(x, y)) ? 1 : 0;
    }
    return count * 100 / (area.width() * area.height());
  };
  const auto isDark = [](QColor c) { return c.lightness() < 0x40; };
  // The form's lower left corner, below every control, and the chart's top strip.
  EXPECT_EQ(share(view, QRect(0, view.height() - 3, 6, 3), isDark), 100);
  EXPECT_EQ(share(chart, QRect(0, 0, chart.width(), 2), isDark), 100);
  // The chart's own white, but for its grid and captions.
  EXPECT_GT(share(chart, QRect(chart.width() / 2 - 20, chart.height() / 2 - 20, 40, 40),
                  [](QColor c) { return c == QColor(Qt::white); }),
            80);
}

TEST_F(ViewTest, FrameHasItsTitleMenusToolbarAndNoStatusBar) {
  OpenWindow();
  EXPECT_EQ(frame->windowTitle(), "Lumenrider51K7-USB Monitor");
  EXPECT_EQ(frame->findChild<QStatusBar*>(), nullptr);

  QStringList menus;
  for (QAction* menu : frame->menuBar()->actions()) {
    QStringList items;
    for (QAction* item : menu->menu()->actions()) {
      items << item->text() + "=" + item->objectName();
    }
    menus << menu->text() + ":" + items.join(",");
  }
  EXPECT_EQ(menus, (QStringList{"&File:&Exit=57665", "&Help:&About=57664"}));

  auto* toolBar = frame->findChild<QToolBar*>("313");
  ASSERT_NE(toolBar, nullptr);
  EXPECT_EQ(toolBar->windowTitle(), "Standard");
  EXPECT_EQ(toolBar->iconSize(), QSize(24, 24));
  EXPECT_TRUE(toolBar->isMovable());
  EXPECT_EQ(frame->toolBarArea(toolBar), Qt::TopToolBarArea);
  QStringList buttons;
  for (QAction* a : toolBar->actions()) {
    buttons << a->objectName();
    EXPECT_FALSE(a->icon().pixmap(24, 24).isNull()) << a->objectName().toStdString();
  }
  EXPECT_EQ(buttons, (QStringList{"32771", "32772", "32777", "57664"}));
  EXPECT_EQ(Command(kAboutCommand)->toolTip(), "About");
}

TEST_F(ViewTest, CommandsCarryTheirStringsAndStartOnlyConnectEnabled) {
  OpenWindow();
  struct Row {
    int id;
    const char* status;
    const char* tip;
    bool enabled;
  };
  for (const Row& row : {Row{32771, "Connect LR51K7-USB", "Connect", true},
                         Row{32772, "Start Measurement", "Start", false},
                         Row{32777, "Stop Measurement", "Stop", false}}) {
    SCOPED_TRACE(row.id);
    ASSERT_NE(Command(row.id), nullptr);
    EXPECT_EQ(Command(row.id)->statusTip(), row.status);
    EXPECT_EQ(Command(row.id)->toolTip(), row.tip);
    EXPECT_EQ(Enabled(row.id), row.enabled);
  }
  EXPECT_EQ(View()->RunFlags(), 0);
}

TEST_F(ViewTest, ChartIsSetUpWithMonitorsColoursGridsAndCaptions) {
  OpenWindow();
  const CGraph& c = *Chart();
  EXPECT_EQ(c.lineColor, 0xFFD224DBu);
  EXPECT_EQ(c.verticalGridCount, 10);
  EXPECT_EQ(c.horizontalGridCount, 10);
  EXPECT_TRUE(c.verticalGridOn && c.horizontalGridOn);
  EXPECT_EQ(c.verticalGridColor, 0x80AEAEAEu);
  EXPECT_EQ(c.horizontalGridColor, 0x80AEAEAEu);
  EXPECT_EQ(c.xLabel, "Frames");
  EXPECT_EQ(c.yLabel, "Data");
  EXPECT_EQ(c.xLabelBackColor, 0xFFCCFF00u);
  EXPECT_EQ(c.xLabelTextColor, 0xFF000000u);
  EXPECT_EQ(c.yLabelBackColor, 0xFFE900FFu);
  EXPECT_EQ(c.yLabelTextColor, 0xFFFFFFFFu);
  EXPECT_FALSE(c.drawDots);
  EXPECT_EQ(c.valueMax, 4095);
  EXPECT_DOUBLE_EQ(c.scale, (c.height() - 15) / 4095.0);
}

struct ConnectCase {
  const char* name;
  int instruments;       // attached at the Connect under test
  bool connectedBefore;  // a Connect with one instrument came first
  const char* caption;   // of the error box; "" for none
  const char* text;
  bool startAfter;
};

class ConnectTest : public MonitorFixture, public ::testing::WithParamInterface<ConnectCase> {};

TEST_P(ConnectTest, ReportsTheCountAndLeavesStartAsItWasUnlessOneIsFound) {
  const ConnectCase& c = GetParam();
  OpenWindow();
  if (c.connectedBefore) ConnectOnDemand();
  const bool startBefore = Enabled(kStartCommand);
  if (c.instruments == 0) sim.Unplug(instrument);
  if (c.instruments == 2) sim.AddInstrument(u"0001A2B4").SetPacing(SimPacing::kFreeRunning);
  instrument.SetPacing(SimPacing::kFreeRunning);
  context.debug.Clear();

  Trigger(kConnectCommand);

  EXPECT_TRUE(context.debug.Contains("Devicenumber: " + std::to_string(c.instruments) + "\n"));
  if (*c.caption != '\0') {
    ASSERT_EQ(context.messages.Count(), 1u);
    const RecordedBox box = context.messages.Box(0);
    EXPECT_EQ(box.caption, c.caption);
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.icon, MessageIcon::kError);
    EXPECT_EQ(box.owner, View());
    EXPECT_EQ(Enabled(kStartCommand), startBefore);
  } else {
    EXPECT_EQ(context.messages.Count(), 0u);
  }
  EXPECT_EQ(Enabled(kStartCommand), c.startAfter);
  EXPECT_TRUE(Enabled(kConnectCommand));
  EXPECT_FALSE(Enabled(kStopCommand));
  EXPECT_EQ(Amplification()->isEnabled(), c.startAfter);
}

constexpr char kNone[] = "No Lumenrider51-K7 found on USB. Please check the USB connection.";
constexpr char kMany[] =
    "Too many Lumenrider51K7-USB found. Please connect only one device at the same time.";

INSTANTIATE_TEST_SUITE_P(
    Monitor, ConnectTest,
    ::testing::Values(ConnectCase{"None", 0, false, "No device", kNone, false},
                      ConnectCase{"NoneAfterOne", 0, true, "No device", kNone, true},
                      ConnectCase{"One", 1, false, "", "", true},
                      ConnectCase{"Two", 2, false, "Too many devices", kMany, false},
                      ConnectCase{"TwoAfterOne", 2, true, "Too many devices", kMany, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewTest, ConnectFillsTheSelectorsFromTheRecord) {
  OpenWindow();
  ConnectOnDemand();
  EXPECT_EQ(Control<QComboBox>(kDeviceBox)->currentText(), "0001A2B3");
  QStringList stages;
  for (int i = 0; i < Amplification()->count(); ++i) stages << Amplification()->itemText(i);
  EXPECT_EQ(stages, (QStringList{"10^3", "10^4", "10^5", "10^6", "10^7", "10^8"}));
  EXPECT_EQ(Amplification()->currentIndex(), 0);
  EXPECT_TRUE(context.messages.Boxes().empty());
}

TEST_F(ViewTest, ConnectToASilentInstrumentShowsZerosAndSelectsNoStage) {
  OpenWindow();
  instrument.SetNoAnswer(true);  // neither the record nor the first report comes
  Trigger(kConnectCommand);
  EXPECT_EQ(Control<QComboBox>(kDeviceBox)->currentText(), "00000000");
  for (int i = 0; i < Amplification()->count(); ++i)
    EXPECT_EQ(Amplification()->itemText(i), "10^0");
  EXPECT_EQ(Amplification()->count(), 6);
  EXPECT_EQ(Amplification()->currentIndex(), -1);
  EXPECT_TRUE(Amplification()->isEnabled());
  EXPECT_TRUE(Enabled(kStartCommand));
}

// The stage the instrument reports in byte 5 of its first report picks the item, by
// position, whatever texts the record gave the items.
struct StageCase {
  int activeStage;  // -1: no report arrives
  int selected;
};

class StageSelectionTest : public MonitorFixture,
                           public ::testing::WithParamInterface<StageCase> {};

TEST_P(StageSelectionTest, SelectsTheItemOfTheReportedCode) {
  SimConfigAnswer answer = SimInstrument::DefaultConfigAnswer(0x0001A2B3);
  for (int k = 0; k < 6; ++k) answer[29 + 2 * k] = static_cast<std::uint8_t>(0x80 >> k);
  instrument.SetConfigAnswer(answer);
  if (GetParam().activeStage >= 0) {
    const DeviceHandle own =
        instrument.OpenInterface(SimInterface::kMeasurement, OpenMode::kWorking);
    ASSERT_EQ(SetAmplification(own, GetParam().activeStage), 2);
  }
  OpenWindow();
  ConnectOnDemand();
  if (GetParam().activeStage < 0) {
    // Without an answer the first report does not come either.
    instrument.SetNoAnswer(true);
    Trigger(kConnectCommand);
  }
  EXPECT_EQ(Amplification()->itemText(2), "10^6");
  EXPECT_EQ(Amplification()->currentIndex(), GetParam().selected);
  EXPECT_TRUE(instrument.WrittenTo(SimInterface::kMeasurement).empty());  // nothing switched
}

INSTANTIATE_TEST_SUITE_P(Monitor, StageSelectionTest,
                         ::testing::Values(StageCase{2, 2},  // code 0x10, exponent 5
                                           StageCase{0, 0}, StageCase{5, 5}, StageCase{-1, -1}),
                         [](const auto& info) {
                           const int stage = info.param.activeStage;
                           return stage < 0 ? std::string("NoReport")
                                            : "Stage" + std::to_string(stage);
                         });

TEST_F(ViewTest, PickingAStageSendsItsIndex) {
  OpenWindow();
  ConnectOnDemand();
  Amplification()->setFocus();
  for (int i = 0; i < 3; ++i) QTest::keyClick(Amplification(), Qt::Key_Down);
  using Report = std::vector<std::uint8_t>;
  EXPECT_EQ(instrument.WrittenTo(SimInterface::kMeasurement),
            (std::vector<Report>{{0x00, 0x01}, {0x00, 0x02}, {0x00, 0x03}}));
  EXPECT_EQ(instrument.ActiveStage(), 3);
}

TEST_F(ViewTest, CloseWithoutRunLetsEveryHandleGoWithoutABox) {
  OpenWindow();
  ConnectOnDemand();
  ASSERT_GT(instrument.OpenInterfaces(), 0);
  context.debug.Clear();
  frame->close();
  EXPECT_EQ(context.debug.Lines(), (std::vector<std::string>{"Close All\n"}));
  EXPECT_EQ(instrument.OpenInterfaces(), 0);
  EXPECT_EQ(context.messages.Count(), 0u);
}

TEST_F(ViewTest, CloseAllWithAnotherParameterKeepsTheHandles) {
  OpenWindow();
  ConnectOnDemand();
  const int open = instrument.OpenInterfaces();
  CCloseAllDevicesEvent other(1, 0);
  EXPECT_TRUE(QCoreApplication::sendEvent(View(), &other));
  EXPECT_EQ(instrument.OpenInterfaces(), open);
  EXPECT_FALSE(context.debug.Contains("Close All\n"));
}

TEST_F(ViewTest, AboutShowsTheProgramsVersion) {
  OpenWindow();
  QString shown;
  QTimer::singleShot(0, [&] {
    auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
    if (about == nullptr) return;
    shown = about->findChild<QLabel*>("1016")->text();
    about->accept();
  });
  Trigger(kAboutCommand);
  EXPECT_EQ(shown, "Version: 1.0.2.0");
}

}  // namespace
}  // namespace lr51::monitor
