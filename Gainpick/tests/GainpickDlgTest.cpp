// Gainpick driven as a person would, offscreen, against the simulated instrument.
#include "Gainpick/CGainpickDlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "shell/CSystemMenu.h"
#include "shell/testing/TestContext.h"
#include "shell/testing/TextFit.h"
#include "sim/SimPlatform.h"

namespace lr51 {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kReadConfig(65, 0x00);

Bytes StoreStartup(std::uint8_t stage) {
  Bytes command(65, 0x00);
  command[1] = 0x02;
  command[2] = stage;
  return command;
}

class GainpickDlgTest : public ::testing::Test {
 protected:
  SimInstrument& AddInstrument(std::u16string serial = u"0001A2B3") {
    SimInstrument& instrument = sim.AddInstrument(std::move(serial));
    // Reads never wait: each makes the report it takes.
    instrument.SetPacing(SimPacing::kFreeRunning);
    return instrument;
  }

  void Open() {
    dialog = std::make_unique<CGainpickDlg>(context.Context());
    dialog->show();
  }

  QPushButton* SetButton() const {
    return dialog->findChild<QPushButton*>(QString::number(kIdcSet));
  }
  QComboBox* StageList() const { return dialog->findChild<QComboBox*>(QString::number(kIdcStage)); }
  QCheckBox* StartupBox() const {
    return dialog->findChild<QCheckBox*>(QString::number(kIdcSetAsStartup));
  }

  void Press(int stage, bool asStartup) {
    StageList()->setCurrentIndex(stage);
    StartupBox()->setChecked(asStartup);
    SetButton()->click();
  }

  SimPlatform sim;
  TestContext context{sim};
  std::unique_ptr<CGainpickDlg> dialog;
};

// Every text of the window fits its control; registered once more under the fonts the
// setup installs at 96 and 120 dpi (FONTS in CMakeLists.txt).
TEST_F(GainpickDlgTest, EveryTextFitsItsControl) {
  if (const auto missing = SetupFontsMissing()) GTEST_SKIP() << *missing;
  Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  EXPECT_TRUE(EveryTextFits(*dialog));
}

TEST_F(GainpickDlgTest, WindowAsTemplated) {
  Open();
  EXPECT_EQ(dialog->windowTitle(), "Lumenrider51K7-USB: Amp Selector");
  ASSERT_NE(SetButton(), nullptr);
  ASSERT_NE(StageList(), nullptr);
  ASSERT_NE(StartupBox(), nullptr);
  EXPECT_EQ(SetButton()->text(), "Set");
  EXPECT_TRUE(SetButton()->isDefault());
  EXPECT_EQ(StartupBox()->text(), "Set as Startup");
  EXPECT_FALSE(StartupBox()->isChecked());
  ASSERT_EQ(StageList()->count(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(StageList()->itemText(i), QStringLiteral("Amp %1").arg(i));
  EXPECT_EQ(StageList()->currentIndex(), 0);

  const QRect button = SetButton()->geometry();
  const QRect list = StageList()->geometry();
  const QRect box = StartupBox()->geometry();
  dialog->resize(dialog->width() + 100, dialog->height() + 60);
  QCoreApplication::processEvents();
  EXPECT_EQ(SetButton()->geometry(), button) << "controls keep place and size";
  EXPECT_EQ(StageList()->geometry(), list);
  EXPECT_EQ(StartupBox()->geometry(), box);
  EXPECT_EQ(sim.ListCalls(), 0) << "nothing is sent before Set";
}

TEST_F(GainpickDlgTest, SetWithBoxClearSwitchesTheStageSilently) {
  SimInstrument& instrument = AddInstrument();
  Open();
  Press(3, false);

  const std::vector<SimWrittenReport> expected = {
      {SimInterface::kParameter, kReadConfig},
      {SimInterface::kMeasurement, {0x00, 0x03}},
  };
  EXPECT_EQ(instrument.Written(), expected);
  EXPECT_EQ(instrument.ActiveStage(), 3);
  EXPECT_EQ(instrument.Counters().delivered, 1u) << "one report read before the switch";
  EXPECT_EQ(context.messages.Count(), 0u);
  EXPECT_EQ(instrument.OpenInterfaces(), 0) << "every handle let go after Set";
}

struct StartupCase {
  std::uint8_t status;  // what the instrument answers to 00 02 k
  const char* text;
  const char* caption;
  MessageIcon icon;
  int startupStage;
};

TEST_F(GainpickDlgTest, SetAsStartupStoresTheStageAndSaysHowItWent) {
  const StartupCase cases[] = {
      {0, "Amplification set as startup value", "Success", MessageIcon::kInformation, 5},
      {1, "Error: Can not set amplification as startup value", "Write Error", MessageIcon::kError,
       0},
      {0xFF, "Error: Can not set amplification as startup value", "Write Error",
       MessageIcon::kError, 0},
  };
  for (const StartupCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    SimPlatform platform;
    SimInstrument& instrument = platform.AddInstrument();
    instrument.SetPacing(SimPacing::kFreeRunning);
    instrument.SetStartupStatus(c.status);
    TestContext testContext{platform};
    CGainpickDlg window(testContext.Context());
    window.show();
    window.findChild<QComboBox*>(QString::number(kIdcStage))->setCurrentIndex(5);
    window.findChild<QCheckBox*>(QString::number(kIdcSetAsStartup))->setChecked(true);
    window.findChild<QPushButton*>(QString::number(kIdcSet))->click();

    const std::vector<SimWrittenReport> expected = {
        {SimInterface::kParameter, kReadConfig},
        {SimInterface::kMeasurement, {0x00, 0x05}},
        {SimInterface::kParameter, StoreStartup(5)},
    };
    EXPECT_EQ(instrument.Written(), expected);
    // A refused start-up stage leaves the stage set now in place.
    EXPECT_EQ(instrument.ActiveStage(), 5);
    EXPECT_EQ(instrument.StartupStage(), c.startupStage);
    ASSERT_EQ(testContext.messages.Count(), 1u);
    const RecordedBox box = testContext.messages.Box(0);
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.caption, c.caption);
    EXPECT_EQ(box.icon, c.icon);
    EXPECT_EQ(box.owner, &window);
  }
}

// A switch report that reaches the instrument only in part (1 of its 2 bytes) switches
// nothing: Set says so, and no start-up command follows, with the box set or clear.
// (Unseen before: a short write counted as a switch whenever it was not a failure.)
TEST_F(GainpickDlgTest, ASwitchWrittenOnlyInPartIsAFailureAndNothingFollowsIt) {
  SimInstrument& instrument = AddInstrument();
  instrument.SetWriteLimit(SimInterface::kMeasurement, 1);
  Open();
  for (const bool asStartup : {false, true}) {
    SCOPED_TRACE(asStartup ? "Set as Startup" : "Set");
    instrument.ClearWritten();
    context.messages.Clear();
    Press(4, asStartup);

    const std::vector<SimWrittenReport> expected = {
        {SimInterface::kParameter, kReadConfig},
        {SimInterface::kMeasurement, {0x00}},
    };
    EXPECT_EQ(instrument.Written(), expected);
    EXPECT_EQ(instrument.ActiveStage(), 0);
    EXPECT_EQ(instrument.StartupStage(), 0);
    ASSERT_EQ(context.messages.Count(), 1u);
    EXPECT_EQ(context.messages.Box(0).text.toStdString(),
              "Error: Can not set amplification as actual value");
    EXPECT_EQ(context.messages.Box(0).caption.toStdString(), "Write Error");
    EXPECT_EQ(context.messages.Box(0).icon, MessageIcon::kError);
  }
}

TEST_F(GainpickDlgTest, NoneOrSeveralInstrumentsGetNothingWritten) {
  Open();
  Press(2, true);
  ASSERT_EQ(context.messages.Count(), 1u);
  EXPECT_EQ(context.messages.Box(0).text, "No Lumenrider51K7-USB found");
  EXPECT_EQ(context.messages.Box(0).caption, "Info");
  EXPECT_EQ(context.messages.Box(0).icon, MessageIcon::kInformation);

  SimInstrument& first = AddInstrument();
  SimInstrument& second = AddInstrument(u"0001A2B4");
  Press(2, true);
  ASSERT_EQ(context.messages.Count(), 2u);
  EXPECT_EQ(context.messages.Box(1).text,
            "Please connect only one Lumenrider51K7-USB at the same time");
  EXPECT_EQ(context.messages.Box(1).caption, "Info");
  EXPECT_EQ(context.messages.Box(1).icon, MessageIcon::kInformation);
  for (SimInstrument* instrument : {&first, &second}) {
    EXPECT_TRUE(instrument->Written().empty());
    EXPECT_EQ(instrument->ActiveStage(), 0);
    EXPECT_EQ(instrument->OpenInterfaces(), 0);
  }
}

TEST_F(GainpickDlgTest, UnreadableConfigurationEndsSetSilently) {
  SimInstrument& instrument = AddInstrument();
  instrument.SetNoAnswer(true);
  Open();
  Press(4, true);
  EXPECT_EQ(instrument.Written(),
            (std::vector<SimWrittenReport>{{SimInterface::kParameter, kReadConfig}}))
      << "no amplification report after a failed configuration read";
  EXPECT_EQ(instrument.ActiveStage(), 0);
  EXPECT_EQ(context.messages.Count(), 0u);
}

TEST_F(GainpickDlgTest, NoSelectionIsNoStage) {
  SimInstrument& instrument = AddInstrument();
  Open();
  Press(-1, true);
  EXPECT_EQ(instrument.Written(),
            (std::vector<SimWrittenReport>{{SimInterface::kParameter, kReadConfig}}));
  ASSERT_EQ(context.messages.Count(), 1u);
  EXPECT_EQ(context.messages.Box(0).text, "Error: Can not set amplification as actual value");
  EXPECT_EQ(context.messages.Box(0).caption, "Write Error");
  EXPECT_EQ(context.messages.Box(0).icon, MessageIcon::kError);
}

TEST_F(GainpickDlgTest, AboutEntryOpensTheAboutBox) {
  Open();
  QAction* entry = nullptr;
  for (QAction* action : dialog->SystemMenu().Menu()->actions()) {
    if (action->data().toInt() == kIdmAboutBox) entry = action;
  }
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->text(), "&Informationen zu Gainpick...");

  QString title;
  QStringList labels;
  // The box is modal: read and close it from inside its own event loop.
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr) return;
    title = box->windowTitle();
    for (const QLabel* label : box->findChildren<QLabel*>()) labels << label->text();
    box->close();
  });
  dialog->SystemMenu().SendCommand(kIdmAboutBox);
  EXPECT_EQ(title, "Informationen zu Gainpick");
  EXPECT_TRUE(labels.contains("Gainpick, Version 1.0")) << labels.join('|').toStdString();
}

}  // namespace
}  // namespace lr51
