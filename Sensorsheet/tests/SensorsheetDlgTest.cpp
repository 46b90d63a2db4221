// Sensorsheet driven as a person would, offscreen, against the simulated instrument.
#include "Sensorsheet/CSensorsheetDlg.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devicelib/DeviceTable.h"
#include "shell/testing/TestContext.h"
#include "shell/testing/TextFit.h"
#include "shell/testing/WaitUntil.h"
#include "sim/SimPlatform.h"

namespace lr51 {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// A complete configuration answer: serial 78 56 34 12, erase counts 12 and 3, produced
// 24.12.2021 12:05:00 UTC, photodiode 17 53 25 51, stages 0x04..0x80.
SimConfigAnswer KnownAnswer() {
  SimConfigAnswer a{};
  const std::uint8_t fields[] = {
      0x78, 0x56, 0x34, 0x12,                          // 13..16 serialNumber
      0x0C, 0x00, 0x03, 0x00,                          // 17..20 eraseCount, eraseParameter
      0x6C, 0xB7, 0xC5, 0x61,                          // 21..24 productionDate 1640347500
      0x17, 0x53, 0x25, 0x51,                          // 25..28 photodiode, big-endian
      0x04, 0x00, 0x08, 0x00, 0x10, 0x00, 0x20, 0x00,  // 29..40 stageCode 0..5
      0x40, 0x00, 0x80, 0x00,
  };
  std::copy(std::begin(fields), std::end(fields), a.begin() + 13);
  return a;
}

const Lines kKnownTree = {
    "Lumenrider51-USB",
    "  Hardware",
    "    Serialnumber: 12345678",
    "    Firmware version: 0102",
    "    Production date: 24.12.2021 13:05:00",
    "  Erase",
    "    Erase count: 12",
    "    Erase parameter: 3",
    "  Photodiode",
    "    Type: BPX65 [1]",
    "    Spectrum: 850 nm",
    "    Efficency: 50 %",
    "    Size: 7.50 mm\u00B2",
    "    Material: Silicon [1]",
    "  Amplification",
    "    0: 10^3",
    "    1: 10^4",
    "    2: 10^5",
    "    3: 10^6",
    "    4: 10^7",
    "    5: 10^8",
    "    Actual: 10^3",
};

void AppendLines(const QTreeWidgetItem* item, int depth, Lines& lines) {
  lines.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') +
                  item->text(0).toStdString());
  for (int i = 0; i < item->childCount(); ++i) AppendLines(item->child(i), depth + 1, lines);
}

class SensorsheetDlgTest : public ::testing::Test {
 protected:
  SimInstrument& AddInstrument(std::u16string serial = u"0001A2B3") {
    SimInstrument& instrument = sim.AddInstrument(std::move(serial));
    // Reads never wait: each makes the report it takes.
    instrument.SetPacing(SimPacing::kFreeRunning);
    instrument.SetConfigAnswer(KnownAnswer());
    instrument.SetVersionNumber(0x0102);
    return instrument;
  }

  void Open() {
    dialog = std::make_unique<CSensorsheetDlg>(context.Context());
    dialog->show();
  }

  QPushButton* SearchButton() const {
    return dialog->findChild<QPushButton*>(QString::number(kIdcSearch));
  }
  QTreeWidget* Tree() const {
    return dialog->findChild<QTreeWidget*>(QString::number(kIdcDeviceTree));
  }
  void ClickSearch() const { SearchButton()->click(); }

  Lines TreeLines() const {
    Lines lines;
    for (int i = 0; i < Tree()->topLevelItemCount(); ++i)
      AppendLines(Tree()->topLevelItem(i), 0, lines);
    return lines;
  }

  // The arrivals' delay is over when the test advances the clock past it.
  void TakeArrivals() {
    ASSERT_TRUE(WaitUntil([this] { return sim.ArrivalsWaiting() == 0; })) << "arrivals not taken";
  }

  SimPlatform sim;
  TestContext context{sim, TestContext::ClockKind::kManual};
  std::unique_ptr<CSensorsheetDlg> dialog;
};

// Every text of the window fits its control; registered once more under the fonts the
// setup installs at 96 and 120 dpi (FONTS in CMakeLists.txt).
TEST_F(SensorsheetDlgTest, EveryTextFitsItsControl) {
  if (const auto missing = SetupFontsMissing()) GTEST_SKIP() << *missing;
  Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  EXPECT_TRUE(EveryTextFits(*dialog));
}

TEST_F(SensorsheetDlgTest, WindowAsTemplated) {
  Open();
  EXPECT_EQ(dialog->windowTitle(), "Lumenrider51 Device Info");
  ASSERT_NE(SearchButton(), nullptr);
  ASSERT_NE(Tree(), nullptr);
  EXPECT_EQ(SearchButton()->text(), "Search");
  EXPECT_TRUE(SearchButton()->isDefault());
  EXPECT_EQ(Tree()->topLevelItemCount(), 0) << "no search before the user asks";
  EXPECT_EQ(sim.ListCalls(), 0);
  EXPECT_TRUE(dialog->findChildren<QMenu*>().isEmpty()) << "Sensorsheet has no About entry";

  const QRect button = SearchButton()->geometry();
  const QRect tree = Tree()->geometry();
  dialog->resize(dialog->width() + 120, dialog->height() + 80);
  ASSERT_TRUE(DispatchPosted());
  EXPECT_EQ(SearchButton()->geometry(), button) << "controls keep place and size";
  EXPECT_EQ(Tree()->geometry(), tree);
  EXPECT_EQ(context.messages.Count(), 0u);
}

TEST_F(SensorsheetDlgTest, SearchShowsTheWholeTreeExpanded) {
  SimInstrument& instrument = AddInstrument();
  Open();
  ClickSearch();

  EXPECT_EQ(TreeLines(), kKnownTree);
  const QTreeWidgetItem* root = Tree()->topLevelItem(0);
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->isExpanded());
  for (int i = 0; i < root->childCount(); ++i) {
    EXPECT_TRUE(root->child(i)->isExpanded()) << root->child(i)->text(0).toStdString();
  }
  EXPECT_EQ(context.messages.Count(), 0u);
  EXPECT_EQ(context.debug.Lines().size(), 0u);

  // Nothing but the read-configuration command reaches the instrument, and every handle
  // is let go when the search ends.
  const std::vector<SimWrittenReport> expected = {
      {SimInterface::kParameter, std::vector<std::uint8_t>(65, 0x00)}};
  EXPECT_EQ(instrument.Written(), expected);
  EXPECT_EQ(instrument.OpenInterfaces(), 0);
}

// One field of the answer changed, and the item it shows.
struct FieldCase {
  const char* what;
  std::function<void(SimConfigAnswer&)> change;
  // The items that change: index into kKnownTree, text of that second-level item.
  std::vector<std::pair<std::size_t, const char*>> items;
};

TEST_F(SensorsheetDlgTest, FieldsShowTheirDefinedTexts) {
  const auto date = [](std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return [=](SimConfigAnswer& a) {
      a[21] = b0;
      a[22] = b1;
      a[23] = b2;
      a[24] = b3;
    };
  };
  // Written as the 32-bit value; the known one is 0x17532551.
  const auto photodiode = [](std::uint32_t value) {
    return [=](SimConfigAnswer& a) {
      for (int i = 0; i < 4; ++i) a[25 + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    };
  };
  const FieldCase cases[] = {
      {"no date", date(0xFF, 0xFF, 0xFF, 0xFF), {{4, "Production date: 00.00.0000 00:00:00"}}},
      {"epoch, winter time", date(0, 0, 0, 0), {{4, "Production date: 01.01.1970 01:00:00"}}},
      {"summer time", date(0x20, 0xF9, 0x9F, 0x64), {{4, "Production date: 01.07.2023 12:00:00"}}},
      {"before 1970", date(0xFE, 0xFF, 0xFF, 0xFF), {{4, "Production date: Invalid date (-2)"}}},
      {"earliest moment",
       date(0x00, 0x00, 0x00, 0x80),
       {{4, "Production date: Invalid date (-2147483648)"}}},
      // The bracket of the type item shows the material, not the type.
      {"silicon carbide, type 1",
       photodiode(0x37532551),
       {{9, "Type: BPX65 [3]"}, {13, "Material: Silicon Carbide [3]"}}},
      {"custom, unknown",
       photodiode(0x07532550),
       {{9, "Type: Custom [0]"}, {13, "Material: Unknown [0]"}}},
      {"InGaAs", photodiode(0x27532551), {{9, "Type: BPX65 [2]"}, {13, "Material: InGaAs [2]"}}},
      {"germanium",
       photodiode(0x47532551),
       {{9, "Type: BPX65 [4]"}, {13, "Material: Germanium [4]"}}},
      {"type without a name", photodiode(0x1753255F), {{9, "Type: Unnamed (15) [1]"}}},
      {"material without a name",
       photodiode(0xF7532551),
       {{9, "Type: BPX65 [15]"}, {13, "Material: Unnamed (15) [15]"}}},
      {"largest spectrum", photodiode(0x17532FF1), {{10, "Spectrum: 2550 nm"}}},
      {"largest efficiency", photodiode(0x175FF551), {{11, "Efficency: 255 %"}}},
      {"largest size", photodiode(0x1FF32551), {{12, "Size: 16.50 mm\u00B2"}}},
      {"stage code 0", [](SimConfigAnswer& a) { a[33] = 0; }, {{17, "2: 10^0"}}},
      {"stage code not one-hot", [](SimConfigAnswer& a) { a[39] = 0x81; }, {{20, "5: 10^0"}}},
      {"erase counts in full",
       [](SimConfigAnswer& a) { a[17] = a[18] = 0xFF; },
       {{6, "Erase count: 65535"}}},
      {"serial in full",
       [](SimConfigAnswer& a) { a[13] = a[14] = a[15] = a[16] = 0xAB; },
       {{2, "Serialnumber: ABABABAB"}}},
  };
  SimInstrument& instrument = AddInstrument();
  Open();
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.what);
    SimConfigAnswer answer = KnownAnswer();
    c.change(answer);
    instrument.SetConfigAnswer(answer);
    ClickSearch();
    Lines expected = kKnownTree;
    for (const auto& [line, text] : c.items) expected[line] = std::string("    ") + text;
    EXPECT_EQ(TreeLines(), expected);
  }
  EXPECT_EQ(context.messages.Count(), 0u);
}

TEST_F(SensorsheetDlgTest, ActualComesFromAReportReadNow) {
  SimInstrument& instrument = AddInstrument();
  Open();
  // Stage 5 made active by another program through its own handle.
  DeviceHandle other = instrument.OpenInterface(SimInterface::kMeasurement, OpenMode::kWorking);
  const std::uint8_t setStage5[] = {0x00, 0x05};
  ASSERT_EQ(other->Write(setStage5), 2);
  other.reset();
  ClickSearch();
  EXPECT_EQ(TreeLines().back(), "    Actual: 10^8");

  // A report that is not 7 bytes counts as code 0.
  instrument.SetReportLength(5);
  ClickSearch();
  EXPECT_EQ(TreeLines().back(), "    Actual: 10^0");
  EXPECT_EQ(TreeLines().size(), kKnownTree.size());
}

TEST_F(SensorsheetDlgTest, NoneOrSeveralInstrumentsLeaveTheTreeAndTheInstrumentsAlone) {
  SimInstrument& first = AddInstrument();
  Open();
  ClickSearch();
  ASSERT_EQ(TreeLines(), kKnownTree);

  sim.Unplug(first);
  ClickSearch();
  ASSERT_EQ(context.messages.Count(), 1u);
  EXPECT_EQ(context.messages.Box(0).text, "No Lumenrider51K7-USB found");
  EXPECT_EQ(context.messages.Box(0).caption, "Info");
  EXPECT_EQ(context.messages.Box(0).icon, MessageIcon::kInformation);
  EXPECT_EQ(context.messages.Box(0).owner, dialog.get());
  EXPECT_EQ(TreeLines(), kKnownTree);

  sim.Plug(first);
  SimInstrument& second = AddInstrument(u"0001A2B4");
  first.ClearWritten();
  first.ResetCounters();
  ClickSearch();
  ASSERT_EQ(context.messages.Count(), 2u);
  EXPECT_EQ(context.messages.Box(1).text,
            "Please connect only one Lumenrider51K7-USB at the same time");
  EXPECT_EQ(context.messages.Box(1).caption, "Info");
  EXPECT_EQ(context.messages.Box(1).icon, MessageIcon::kInformation);
  EXPECT_EQ(TreeLines(), kKnownTree);
  for (SimInstrument* instrument : {&first, &second}) {
    EXPECT_TRUE(instrument->Written().empty()) << "nothing beyond the enumeration";
    EXPECT_EQ(instrument->Counters().delivered, 0u);
    EXPECT_EQ(instrument->OpenInterfaces(), 0);
  }
}

TEST_F(SensorsheetDlgTest, UnreadableConfigurationIsADebugLineOnly) {
  SimInstrument& instrument = AddInstrument();
  Open();
  ClickSearch();
  ASSERT_EQ(TreeLines(), kKnownTree);

  instrument.SetConfigAnswer(SimConfigAnswer{});
  instrument.SetNoAnswer(true);
  ClickSearch();
  EXPECT_EQ(context.debug.Lines(), std::vector<std::string>{"Error: ReadConfig() \n"});
  EXPECT_EQ(context.messages.Count(), 0u);
  EXPECT_EQ(TreeLines(), kKnownTree);
  EXPECT_EQ(instrument.OpenInterfaces(), 0);
}

TEST_F(SensorsheetDlgTest, SecondSearchRebuildsWithoutDuplicates) {
  SimInstrument& instrument = AddInstrument();
  Open();
  ClickSearch();
  ClickSearch();
  EXPECT_EQ(TreeLines(), kKnownTree);

  SimConfigAnswer answer = KnownAnswer();
  answer[13] = 0x79;
  instrument.SetConfigAnswer(answer);
  ClickSearch();
  Lines expected = kKnownTree;
  expected[2] = "    Serialnumber: 12345679";
  EXPECT_EQ(TreeLines(), expected);
  EXPECT_EQ(Tree()->topLevelItemCount(), 1);
}

TEST_F(SensorsheetDlgTest, ArrivalOfTheInstrumentFillsTheTreeOnceASecondLater) {
  SimInstrument& instrument = AddInstrument();
  sim.Unplug(instrument);
  Open();

  sim.Plug(instrument);  // both interfaces arrive, one after the other
  // The arrival is taken at once, but the search waits for the instrument to settle.
  TakeArrivals();
  context.manualClock.Advance(999ms);
  ASSERT_TRUE(DispatchPosted());
  EXPECT_EQ(Tree()->topLevelItemCount(), 0);
  EXPECT_EQ(sim.ListCalls(), 0);

  context.manualClock.Advance(1ms);
  ASSERT_TRUE(WaitUntil([this] { return Tree()->topLevelItemCount() == 1; })) << "no search";
  EXPECT_EQ(TreeLines(), kKnownTree);
  // The two interfaces' arrivals gave one search, not two.
  context.manualClock.Advance(10s);
  ASSERT_TRUE(DispatchPosted());
  EXPECT_EQ(sim.ListCalls(), 1);

  // Plugged in again, it is read again.
  sim.Unplug(instrument);
  SimConfigAnswer answer = KnownAnswer();
  answer[13] = 0x79;
  instrument.SetConfigAnswer(answer);
  sim.Plug(instrument);
  TakeArrivals();
  context.manualClock.Advance(1000ms);
  ASSERT_TRUE(WaitUntil([this] { return sim.ListCalls() == 2; })) << "no second search";
  EXPECT_EQ(TreeLines()[2], "    Serialnumber: 12345679");
  EXPECT_EQ(context.messages.Count(), 0u);
}

TEST_F(SensorsheetDlgTest, OtherArrivalsAndRemovalChangeNothing) {
  SimInstrument& instrument = AddInstrument();
  Open();
  ClickSearch();
  ASSERT_EQ(TreeLines(), kKnownTree);
  const int searches = sim.ListCalls();

  sim.ForeignDeviceArrives();
  sim.ForeignDeviceArrives(kVendorId, 0x1186);  // same maker, another product
  sim.Unplug(instrument);
  TakeArrivals();
  context.manualClock.Advance(10s);
  ASSERT_TRUE(DispatchPosted());
  EXPECT_EQ(sim.ListCalls(), searches);
  EXPECT_EQ(TreeLines(), kKnownTree);
  EXPECT_EQ(context.messages.Count(), 0u);
}

// A message box of Search dispatches the window's events: Search pressed again, an
// instrument's arrival and a close all come into it. No second Search runs inside the
// first: the arrival's comes after it, and the close leaves the Search to end as it would.
TEST_F(SensorsheetDlgTest, SearchArrivalAndCloseInsideASearchBoxWaitForIt) {
  SimInstrument& instrument = AddInstrument();
  sim.Unplug(instrument);
  Open();
  int searchesInside = -1;
  context.messages.WhileNextBoxShown([&] {
    ClickSearch();
    sim.Plug(instrument);
    TakeArrivals();
    context.manualClock.Advance(kArrivalDelay);  // the arrival's delay is over in here
    ASSERT_TRUE(DispatchPosted());
    searchesInside = sim.ListCalls();
  });
  ClickSearch();  // no instrument: its box
  EXPECT_EQ(searchesInside, 1);
  EXPECT_EQ(context.messages.Count(), 1u);
  EXPECT_EQ(Tree()->topLevelItemCount(), 0);
  // The arrival's Search follows once the first is over.
  context.manualClock.Advance(kArrivalDelay);
  ASSERT_TRUE(WaitUntil([this] { return Tree()->topLevelItemCount() == 1; })) << "no search";
  EXPECT_EQ(sim.ListCalls(), 2);
  EXPECT_EQ(TreeLines(), kKnownTree);
  EXPECT_EQ(context.messages.Count(), 1u);

  // Closed inside the box of a Search that found two: the window goes, the Search ends
  // as it would, and neither instrument is left open.
  SimInstrument& second = AddInstrument(u"0001A2B4");
  context.messages.WhileNextBoxShown([&] { dialog->close(); });
  ClickSearch();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(context.messages.Count(), 2u);
  EXPECT_EQ(instrument.OpenInterfaces(), 0);
  EXPECT_EQ(second.OpenInterfaces(), 0);
  EXPECT_EQ(TreeLines(), kKnownTree);
}

TEST(SensorsheetRegistration, RefusedRegistrationIsShownAndSearchStillWorks) {
  SimPlatform sim;
  sim.SetWatchFails(true);
  SimInstrument& instrument = sim.AddInstrument();
  instrument.SetPacing(SimPacing::kFreeRunning);
  TestContext context{sim};
  CSensorsheetDlg dialog(context.Context());
  ASSERT_EQ(context.messages.Count(), 1u);
  EXPECT_EQ(context.messages.Box(0).text, "RegisterDeviceNotification fehlgeschlagen!");

  dialog.show();
  dialog.findChild<QPushButton*>(QString::number(kIdcSearch))->click();
  EXPECT_EQ(dialog.findChild<QTreeWidget*>(QString::number(kIdcDeviceTree))->topLevelItemCount(),
            1);
  EXPECT_EQ(context.messages.Count(), 1u);
}

}  // namespace
}  // namespace lr51
