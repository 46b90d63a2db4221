// Enumeration and pairing against the simulated platform.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "devicelib/DeviceTable.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/ParameterChannel.h"
#include "devicelib/ResultCodes.h"
#include "sim/SimPlatform.h"

namespace lr51 {
namespace {

using Bytes = std::vector<std::uint8_t>;

int OpenInterfaces(SimPlatform& platform) {
  int open = platform.ExtraOpenInterfaces();
  for (std::size_t i = 0; i < platform.InstrumentCount(); ++i)
    open += platform.Instrument(i).OpenInterfaces();
  return open;
}

// Entry `index` holds `instrument`: its measurement handle reaches the measurement
// interface, and its parameter handle, under the exchange lock the platform handed out
// for it, answers with the instrument's configuration.
void ExpectEntryHolds(DeviceTable& table, std::size_t index, SimInstrument& instrument) {
  SCOPED_TRACE("entry " + std::to_string(index));
  DeviceEntry& entry = table.entries[index];
  EXPECT_EQ(entry.serial, instrument.Serial());
  instrument.ClearWritten();
  EXPECT_EQ(SetAmplification(entry.measurementHandle, 3), 2);
  EXPECT_EQ(instrument.WrittenTo(SimInterface::kMeasurement), (std::vector<Bytes>{{0x00, 0x03}}));

  DeviceTable probe;  // ReadConfig works on entry 0
  probe.entries[0].parameterHandle = entry.parameterHandle;
  probe.entries[0].exchangeLock = entry.exchangeLock;
  EXPECT_EQ(ReadConfig(probe), 65);
  EXPECT_EQ(probe.config.raw, instrument.ConfigAnswer());
}

TEST(FindDevicesTest, PairsOneInstrumentInEitherListingOrder) {
  const struct {
    SimListingOrder order;
    const char16_t* lastProduct;  // the entry keeps the string of the interface stored last
  } rows[] = {{SimListingOrder::kMeasurementFirst, u"LR51 Parameters"},
              {SimListingOrder::kParameterFirst, u"Photometer"}};
  for (const auto& row : rows) {
    SimPlatform platform;
    SimInstrument& instrument = platform.AddInstrument(u"0001A2B3", row.order);
    DeviceTable table;
    ASSERT_EQ(FindDevices(platform, table), 1);
    ExpectEntryHolds(table, 0, instrument);
    EXPECT_EQ(table.entries[0].product, row.lastProduct);
    EXPECT_EQ(table.entries[0].serialNumber, 0x0001A2B3u);
    EXPECT_FALSE(table.entries[1].measurementHandle || table.entries[1].parameterHandle);
    EXPECT_EQ(instrument.OpenInterfaces(), 2);  // the two working handles; every probe closed
  }
}

// The result counts complete pairs: 1, 3 and 4 matching interfaces give 0, 1 and 2.
// An interface whose probes both fail cannot be examined and does not match.
TEST(FindDevicesTest, CountsCompletePairsOfMatchingInterfaces) {
  const struct {
    int instruments;
    bool lastParameterHidden;
    int matching;
    int result;
  } rows[] = {{0, false, 0, 0}, {1, true, 1, 0}, {2, true, 3, 1}, {2, false, 4, 2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.matching) + " matching interfaces");
    SimPlatform platform;
    for (int i = 0; i < row.instruments; ++i) {
      platform.AddInstrument(u"0000000" + std::u16string(1, static_cast<char16_t>(u'A' + i)));
    }
    if (row.lastParameterHidden) {
      platform.Instrument(platform.InstrumentCount() - 1)
          .SetOpenFault(SimInterface::kParameter, SimOpenFault::kAllProbesFail);
    }
    DeviceTable table;
    EXPECT_EQ(FindDevices(platform, table), row.result);
    int handles = 0;
    for (const DeviceEntry& e : table.entries)
      handles += !!e.measurementHandle + !!e.parameterHandle;
    EXPECT_EQ(handles, row.matching);
    EXPECT_EQ(OpenInterfaces(platform), row.matching);
  }
}

TEST(FindDevicesTest, SingleInterfaceIsKeptInEntry0ThoughNotCounted) {
  SimPlatform platform;
  SimInstrument& instrument = platform.AddInstrument(u"00C0FFEE");
  instrument.SetOpenFault(SimInterface::kParameter, SimOpenFault::kAllProbesFail);
  DeviceTable table;
  EXPECT_EQ(FindDevices(platform, table), 0);
  EXPECT_TRUE(table.entries[0].measurementHandle);
  EXPECT_FALSE(table.entries[0].parameterHandle);
  EXPECT_EQ(table.entries[0].product, u"Photometer");
  EXPECT_EQ(table.entries[0].serialNumber, 0x00C0FFEEu);
}

// Interfaces of other devices, wherever they are listed, neither count nor shift the
// pairing; nor does an interface with the instrument's ids but neither product string,
// which keeps no handle either.
TEST(FindDevicesTest, OtherInterfacesBetweenOrAroundDoNotDisturbPairing) {
  enum Kind { kForeign, kOtherProduct, kOtherVendor, kUnknownProduct };
  const struct {
    const char* name;
    Kind kind;
    std::size_t position;
  } rows[] = {
      {"foreign between the first pair", kForeign, 1},
      {"foreign before everything", kForeign, 0},
      {"foreign between the instruments", kForeign, 2},
      {"instrument vendor, other product id", kOtherProduct, 1},
      {"other vendor, instrument product id", kOtherVendor, 3},
      {"unknown product string between the first pair", kUnknownProduct, 1},
      {"unknown product string between the instruments", kUnknownProduct, 2},
      {"unknown product string first", kUnknownProduct, 0},
      {"unknown product string last", kUnknownProduct, 99},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SimPlatform platform;
    SimInstrument& a = platform.AddInstrument(u"0000000A");
    SimInstrument& b = platform.AddInstrument(u"0000000B", SimListingOrder::kParameterFirst);
    switch (row.kind) {
      case kForeign:
        platform.InsertForeignDevice(row.position);
        break;
      case kOtherProduct:
        platform.InsertForeignDevice(row.position, kVendorId, 0x1186, u"Photometer");
        break;
      case kOtherVendor:
        platform.InsertForeignDevice(row.position, 0x1234, kProductId, u"LR51 Parameters");
        break;
      case kUnknownProduct:
        platform.InsertUnknownProductInterface(row.position, u"LR51 Service", u"DEADBEEF");
        break;
    }
    DeviceTable table;
    ASSERT_EQ(FindDevices(platform, table), 2);
    ExpectEntryHolds(table, 0, a);
    ExpectEntryHolds(table, 1, b);
    EXPECT_FALSE(table.entries[2].measurementHandle || table.entries[2].parameterHandle);
    EXPECT_EQ(platform.ExtraOpenInterfaces(), 0);
  }
}

TEST(FindDevicesTest, NoInterfaceSetGivesZeroAndLeavesTableAsItWas) {
  SimPlatform platform;
  platform.AddInstrument(u"0001A2B3");
  DeviceTable table;
  ASSERT_EQ(FindDevices(platform, table), 1);
  const DeviceHandle measurement = table.entries[0].measurementHandle;
  const DeviceHandle parameter = table.entries[0].parameterHandle;
  const int opens = platform.OpenCalls();

  platform.SetListFails(true);
  EXPECT_EQ(FindDevices(platform, table), 0);
  EXPECT_EQ(table.entries[0].measurementHandle.Load(), measurement);
  EXPECT_EQ(table.entries[0].parameterHandle.Load(), parameter);
  EXPECT_EQ(table.entries[0].serial, u"0001A2B3");
  EXPECT_EQ(table.entries[0].product, u"LR51 Parameters");
  EXPECT_EQ(platform.OpenCalls(), opens);
}

TEST(FindDevicesTest, ProbeFallsBackToOpeningWithoutAccess) {
  SimPlatform platform;
  SimInstrument& instrument = platform.AddInstrument();
  instrument.SetOpenFault(SimInterface::kMeasurement, SimOpenFault::kProbeFails);
  instrument.SetOpenFault(SimInterface::kParameter, SimOpenFault::kProbeFails);
  DeviceTable table;
  ASSERT_EQ(FindDevices(platform, table), 1);
  ExpectEntryHolds(table, 0, instrument);
}

// The instrument is still counted, its strings kept; the handle is the invalid value,
// also over a handle a search before had stored, and every later read or write on it
// gives -3.
TEST(FindDevicesTest, FailedWorkingOpenIsStoredAsInvalidHandle) {
  SimPlatform platform;
  SimInstrument& instrument = platform.AddInstrument(u"0001A2B3");
  DeviceTable table;
  ASSERT_EQ(FindDevices(platform, table), 1);
  instrument.SetOpenFault(SimInterface::kMeasurement, SimOpenFault::kWorkingOpenFails);
  ASSERT_EQ(FindDevices(platform, table), 1);
  EXPECT_FALSE(table.entries[0].measurementHandle);
  EXPECT_EQ(instrument.OpenInterfaces(SimInterface::kMeasurement), 0);
  EXPECT_TRUE(table.entries[0].parameterHandle);
  EXPECT_EQ(table.entries[0].serialNumber, 0x0001A2B3u);

  instrument.Emit(1);
  EXPECT_EQ(ReadMeasurement(table), kInvalidHandle);
  EXPECT_EQ(SetAmplification(table.entries[0].measurementHandle, 2), kInvalidHandle);
  EXPECT_TRUE(instrument.WrittenTo(SimInterface::kMeasurement).empty());
}

TEST(FindDevicesTest, SerialIsCutTo16UnitsBeforeItIsRead) {
  SimPlatform platform;
  platform.AddInstrument(u"00000000123456789ABC");  // 20 units
  DeviceTable table;
  ASSERT_EQ(FindDevices(platform, table), 1);
  EXPECT_EQ(table.entries[0].serial, u"0000000012345678");
  EXPECT_EQ(table.entries[0].serialNumber, 0x12345678u);
}

// A second FindDevices stores over the entries; the handles it replaces are let go, so
// a full table searched again holds exactly the handles it can reach.
TEST(FindDevicesTest, SearchingAgainAndClosingLeaveNoHandleOpen) {
  SimPlatform platform;
  for (int i = 0; i < 16; ++i) platform.AddInstrument();
  {
    DeviceTable table;
    ASSERT_EQ(FindDevices(platform, table), 16);
    EXPECT_EQ(OpenInterfaces(platform), 32);
    ASSERT_EQ(FindDevices(platform, table), 16);
    EXPECT_EQ(OpenInterfaces(platform), 32);
    CloseDevices(table);
    EXPECT_EQ(OpenInterfaces(platform), 0);

    ASSERT_EQ(FindDevices(platform, table), 16);
    EXPECT_EQ(OpenInterfaces(platform), 32);
  }
  EXPECT_EQ(OpenInterfaces(platform), 0);  // destroying the table closes what it held
}

// The table has room for 16 instruments; a 17th listed is not opened at all.
TEST(FindDevicesTest, SeventeenthInstrumentIsLeftAlone) {
  SimPlatform platform;
  for (int i = 0; i < 17; ++i) {
    char16_t serial[9];
    for (int d = 0; d < 8; ++d) serial[d] = u"0123456789ABCDEF"[(i >> (4 * (7 - d))) & 0xF];
    serial[8] = 0;
    platform.AddInstrument(
        serial, i % 2 ? SimListingOrder::kParameterFirst : SimListingOrder::kMeasurementFirst);
  }
  DeviceTable table;
  EXPECT_EQ(FindDevices(platform, table), 16);
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(table.entries[i].serialNumber, i) << "entry " << i;
  EXPECT_EQ(platform.Instrument(16).OpenInterfaces(), 0);
}

TEST(CloseDevicesTest, ClosesEveryHandleAndIsHarmlessTwice) {
  SimPlatform platform;
  SimInstrument& a = platform.AddInstrument();
  SimInstrument& b = platform.AddInstrument();
  DeviceTable table;
  CloseDevices(table);  // a new table: nothing to do
  ASSERT_EQ(FindDevices(platform, table), 2);
  CloseDevices(table);
  CloseDevices(table);
  for (const DeviceEntry& e : table.entries) {
    EXPECT_FALSE(e.measurementHandle);
    EXPECT_FALSE(e.parameterHandle);
  }
  EXPECT_EQ(a.OpenInterfaces() + b.OpenInterfaces(), 0);
  EXPECT_EQ(ReadMeasurement(table), kInvalidHandle);
  EXPECT_EQ(ReadConfig(table), kWriteFailed);
}

}  // namespace
}  // namespace lr51
