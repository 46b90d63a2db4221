// Listing, the three ways of opening, strings and attributes, and FindDevices through
// the backend, against the fake hidapi.

#include <gtest/gtest.h>

#include "devicelib/DeviceTable.h"
#include "devicelib/hidapi/HidapiPlatform.h"
#include "devicelib/hidapi/UdevArrivalSource.h"
#include "devicelib/hidapi/UdevDevices.h"
#include "devicelib/hidapi/Utf16Text.h"
#include "devicelib/hidapi/tests/FakeHidSystem.h"

namespace lr51::test {
namespace {

using Paths = std::vector<std::string>;

InterfaceFacts Facts(std::optional<std::string> interfaceString) {
  return {0x07C0, 0x1185, 0x0200, "LR51 USB", "00C0FFEE", std::move(interfaceString)};
}

// --- listing

struct ListCase {
  const char* name;
  Paths listing;
  int initResult;
  bool busScannable;
  std::optional<Paths> expected;
};

class Listing : public ::testing::TestWithParam<ListCase> {};

TEST_P(Listing, GivesEachInterfaceOnceOrNoListAtAll) {
  const ListCase& c = GetParam();
  auto fake = std::make_shared<FakeHidSystem>();
  fake->SetListing(c.listing);
  fake->SetInitResult(c.initResult);
  fake->SetEnumerationAvailable(c.busScannable);
  HidapiPlatform platform(fake);
  EXPECT_EQ(platform.ListInterfaces(), c.expected);
}

const ListCase kListCases[] = {
    // hidapi lists an interface once per top-level usage
    {"RepeatsOfOneInterfaceAreDropped",
     {"/dev/hidraw0", "/dev/hidraw1", "/dev/hidraw0", "/dev/hidraw2", "/dev/hidraw1"},
     0,
     true,
     Paths{"/dev/hidraw0", "/dev/hidraw1", "/dev/hidraw2"}},
    {"EmptyBusIsAnEmptyList", {}, 0, true, Paths{}},
    {"BusThatCannotBeScannedIsNoList", {}, 0, false, std::nullopt},
    {"FailedInitIsNoList", {"/dev/hidraw0"}, -1, true, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Hidapi, Listing, ::testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- opening and what an open interface tells

class OpenTest : public ::testing::Test {
 protected:
  static constexpr char kPath[] = "/dev/hidraw3";
  std::shared_ptr<FakeHidSystem> fake = std::make_shared<FakeHidSystem>();
  HidapiPlatform platform{fake};
};

TEST_F(OpenTest, ProbeAndWorkingHandleTellAttributesAndSerial) {
  fake->AddDevice(kPath, {.release = 0x0305, .serial = L"0001A2B3"});
  for (const OpenMode mode : {OpenMode::kProbe, OpenMode::kWorking}) {
    DeviceHandle device = platform.Open(kPath, mode);
    ASSERT_TRUE(device);
    HidAttributes attributes;
    ASSERT_TRUE(device->GetAttributes(attributes));
    EXPECT_EQ(attributes.vendorId, 0x07C0);
    EXPECT_EQ(attributes.productId, 0x1185);
    EXPECT_EQ(attributes.versionNumber, 0x0305);
    std::u16string serial;
    ASSERT_TRUE(device->GetSerialString(serial));
    EXPECT_EQ(serial, u"0001A2B3");
  }
  EXPECT_EQ(fake->RecordOf(kPath).opens, 2);
}

TEST_F(OpenTest, ProductStringIsTheInterfaceStringWhereThereIsOne) {
  struct Row {
    std::optional<InterfaceFacts> facts;
    std::wstring deviceProduct;
    std::u16string expected;
  };
  const Row rows[] = {
      {Facts("Photometer"), L"LR51 USB", u"Photometer"},
      {Facts(std::nullopt), L"LR51 USB", u"LR51 USB"},
      {std::nullopt, L"LR51 USB", u"LR51 USB"},  // udev knows nothing: hidapi's string
      {Facts(std::nullopt), L"Lux \U0001F4A1", u"Lux \U0001F4A1"},
      {Facts("Lumière"), L"LR51 USB", u"Lumière"},
  };
  for (const Row& row : rows) {
    fake->AddDevice(kPath, {.product = row.deviceProduct, .facts = row.facts});
    DeviceHandle device = platform.Open(kPath, OpenMode::kProbe);
    ASSERT_TRUE(device);
    std::u16string product;
    ASSERT_TRUE(device->GetProductString(product));
    EXPECT_EQ(product, row.expected);
  }
}

// A user without rights on the node still sees the instrument's ids and strings, as a
// probe without access shows them; such a handle neither reads nor writes.
TEST_F(OpenTest, ProbeWithoutAccessAnswersFromUdevWithoutOpeningTheNode) {
  fake->AddDevice(kPath, {.opens = false, .facts = Facts("LR51 Parameters")});
  EXPECT_FALSE(platform.Open(kPath, OpenMode::kProbe));
  DeviceHandle probe = platform.Open(kPath, OpenMode::kProbeNoAccess);
  ASSERT_TRUE(probe);

  HidAttributes attributes;
  ASSERT_TRUE(probe->GetAttributes(attributes));
  EXPECT_EQ(attributes.vendorId, 0x07C0);
  EXPECT_EQ(attributes.productId, 0x1185);
  EXPECT_EQ(attributes.versionNumber, 0x0200);
  std::u16string text;
  ASSERT_TRUE(probe->GetProductString(text));
  EXPECT_EQ(text, u"LR51 Parameters");
  ASSERT_TRUE(probe->GetSerialString(text));
  EXPECT_EQ(text, u"00C0FFEE");

  std::array<std::uint8_t, 7> buffer{};
  EXPECT_EQ(probe->Read(buffer, std::chrono::milliseconds(0)).status, ReadStatus::kError);
  const std::uint8_t report[] = {0x00, 0x08};
  EXPECT_LT(probe->Write(report), 0);
  EXPECT_EQ(fake->RecordOf(kPath).opens, 0);
}

TEST_F(OpenTest, NothingToOpenGivesTheEmptyHandle) {
  fake->AddDevice(kPath, {.opens = false});  // and udev knows nothing of it
  for (const OpenMode mode : {OpenMode::kProbe, OpenMode::kProbeNoAccess, OpenMode::kWorking}) {
    EXPECT_FALSE(platform.Open(kPath, mode));
    EXPECT_FALSE(platform.Open("/dev/hidraw99", mode));
  }
}

// --- the device library on top of the backend

TEST(FindDevicesOnHidapi, PairsTheInterfacesByTheirInterfaceStrings) {
  for (const bool parameterOpens : {true, false}) {
    SCOPED_TRACE(parameterOpens ? "both open" : "parameter interface without access");
    auto fake = std::make_shared<FakeHidSystem>();
    // The device's product string is the same for both; only the interfaces differ.
    fake->AddDevice("/dev/hidraw3", {.serial = L"00C0FFEE", .facts = Facts("Photometer")});
    fake->AddDevice(
        "/dev/hidraw4",
        {.serial = L"00C0FFEE", .opens = parameterOpens, .facts = Facts("LR51 Parameters")});
    fake->SetListing({"/dev/hidraw3", "/dev/hidraw3", "/dev/hidraw4"});
    HidapiPlatform platform(fake);
    {
      DeviceTable table;
      EXPECT_EQ(FindDevices(platform, table), 1);
      EXPECT_TRUE(table.entries[0].measurementHandle);
      // Without access the instrument is still counted, its working handle invalid.
      EXPECT_EQ(static_cast<bool>(table.entries[0].parameterHandle), parameterOpens);
      EXPECT_EQ(table.entries[0].product, u"LR51 Parameters");
      EXPECT_EQ(table.entries[0].serialNumber, 0x00C0FFEEu);
      CloseDevices(table);
    }
    for (const char* path : {"/dev/hidraw3", "/dev/hidraw4"}) {
      const auto record = fake->RecordOf(path);
      EXPECT_EQ(record.opens, record.closes) << path;
    }
  }
}

// --- udev's texts

TEST(UdevTexts, IdsAndArrivalNames) {
  EXPECT_EQ(ArrivalName("/dev/hidraw3", 0x07c0, 0x1185), "/dev/hidraw3 HID#VID_07C0&PID_1185");
  EXPECT_EQ(ArrivalName("/dev/hidraw10", 0x000a, 0xb01a), "/dev/hidraw10 HID#VID_000A&PID_B01A");

  struct Row {
    const char* hidId;
    std::optional<std::pair<std::uint16_t, std::uint16_t>> ids;
  };
  const Row rows[] = {
      {"0003:000007C0:00001185", std::pair{0x07C0, 0x1185}},
      {"0005:0000046d:0000b01a", std::pair{0x046D, 0xB01A}},
      {"0003:000107C0:00001185", std::nullopt},  // beyond 16 bits
      {"0003:000007C0", std::nullopt},
      {"0003::00001185", std::nullopt},
      {"", std::nullopt},
  };
  for (const Row& row : rows) {
    const auto ids = ParseHidId(row.hidId);
    ASSERT_EQ(ids.has_value(), row.ids.has_value()) << row.hidId;
    if (ids) {
      EXPECT_EQ(ids->vendorId, row.ids->first) << row.hidId;
      EXPECT_EQ(ids->productId, row.ids->second) << row.hidId;
    }
  }
}

TEST(Utf16Text, WideAndUtf8BecomeUtf16) {
  EXPECT_EQ(Utf16FromWide(L"Photometer"), u"Photometer");
  EXPECT_EQ(Utf16FromWide(L"\u00E9\U0001F4A1"), u"\u00E9\U0001F4A1");
  const wchar_t invalid[] = {L'A', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), 0};
  EXPECT_EQ(Utf16FromWide(invalid), u"A\uFFFD\uFFFD");

  struct Row {
    std::string utf8;
    std::u16string utf16;
  };
  const Row rows[] = {
      {"LR51 Parameters", u"LR51 Parameters"},
      {"\xC3\xA9", u"\u00E9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x92\xA1", u"\U0001F4A1"},
      {"a\xFF\x62", u"a\uFFFDb"},       // a byte that starts nothing
      {"\xC3\x62", u"\uFFFDb"},         // cut short: the next character survives
      {"\xC0\x80", u"\uFFFD"},          // overlong
      {"\xED\xA0\x80", u"\uFFFD"},      // a surrogate written out
      {"\xF4\x90\x80\x80", u"\uFFFD"},  // beyond U+10FFFF
      {"\xE2\x82", u"\uFFFD"},          // ends inside a character
  };
  for (const Row& row : rows) EXPECT_EQ(Utf16FromUtf8(row.utf8), row.utf16) << row.utf8;
}

}  // namespace
}  // namespace lr51::test
