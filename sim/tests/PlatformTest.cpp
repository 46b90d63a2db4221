// The in-process platform: listing, extra entries, platform faults, unplug and re-plug,
// and the arrivals it reports.

#include <gtest/gtest.h>
#include <poll.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "devicelib/DeviceTable.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/ResultCodes.h"
#include "devicelib/Transport.h"
#include "sim/SimPlatform.h"

namespace lr51 {
namespace {

using namespace std::chrono_literals;

struct Listed {
  std::uint16_t vendorId = 0;
  std::u16string product;
  bool operator==(const Listed&) const = default;
};

// What an enumerating program sees: each listed interface's vendor and product string.
std::vector<Listed> Listing(SimPlatform& platform) {
  std::vector<Listed> out;
  const std::vector<std::string> paths = platform.ListInterfaces().value();
  for (const std::string& path : paths) {
    const DeviceHandle probe = platform.Open(path, OpenMode::kProbe);
    HidAttributes attributes;
    std::u16string product;
    EXPECT_TRUE(probe && probe->GetAttributes(attributes) && probe->GetProductString(product));
    out.push_back({attributes.vendorId, product});
  }
  return out;
}

bool Readable(const ArrivalSource& source) {
  pollfd p{source.PollFd(), POLLIN, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

std::vector<std::u16string> Dispatched(ArrivalSource& source) {
  std::vector<std::u16string> names;
  source.Dispatch([&](const std::u16string& name) { names.push_back(name); });
  return names;
}

const Listed kMeasurement{0x07C0, u"Photometer"};
const Listed kParameter{0x07C0, u"LR51 Parameters"};

TEST(PlatformListingTest, ListsEachInstrumentAsTwoConsecutiveInterfaces) {
  SimPlatform platform;
  platform.AddInstrument(u"00000001");
  platform.AddInstrument(u"00000002", SimListingOrder::kParameterFirst);
  platform.InsertForeignDevice(1);  // between the two interfaces of the first
  platform.InsertUnknownProductInterface(99, u"LR51 Service");
  EXPECT_EQ(Listing(platform), (std::vector<Listed>{kMeasurement,
                                                    {kSimForeignVendor, u"USB Optical Mouse"},
                                                    kParameter,
                                                    kParameter,
                                                    kMeasurement,
                                                    {0x07C0, u"LR51 Service"}}));
  EXPECT_EQ(platform.ExtraOpenInterfaces(), 0);
  EXPECT_EQ(platform.Instrument(0).OpenInterfaces() + platform.Instrument(1).OpenInterfaces(), 0);
  EXPECT_FALSE(platform.Open("no such path", OpenMode::kProbe));
}

TEST(PlatformListingTest, ListThatCannotBeMade) {
  SimPlatform platform;
  platform.AddInstrument();
  platform.SetListFails(true);
  EXPECT_EQ(platform.ListInterfaces(), std::nullopt);
  DeviceTable table;
  EXPECT_EQ(FindDevices(platform, table), 0);
  EXPECT_EQ(platform.OpenCalls(), 0);
  platform.SetListFails(false);
  EXPECT_EQ(FindDevices(platform, table), 1);
  EXPECT_EQ(platform.ListCalls(), 3);
}

// Unplugged: not listed, and every handle opened before reads end of file and fails
// writes. Plugged again: listed at its place, its arrival reported, the old handles stay
// dead, and the active stage is the stored start-up stage.
TEST(PlatformPlugTest, UnplugAndPlugAgain) {
  SimPlatform platform;
  SimInstrument& first = platform.AddInstrument(u"0001A2B3");
  platform.AddInstrument(u"0001A2B4");
  const auto watcher = platform.WatchArrivals();
  ASSERT_TRUE(watcher);
  DeviceTable table;
  ASSERT_EQ(FindDevices(platform, table), 2);
  first.Emit(3);
  first.SetStartupStatus(0);
  DeviceHandle parameter = table.entries[0].parameterHandle;
  std::array<std::uint8_t, 65> command{0x00, 0x02, 0x04};
  ASSERT_EQ(WriteReport(parameter, command.data(), 65), 65);

  platform.Unplug(first);
  EXPECT_FALSE(first.Plugged());
  EXPECT_EQ(platform.ListInterfaces()->size(), 2u);
  EXPECT_EQ(ReadMeasurement(table), kEndOfFile);  // queued reports went with the instrument
  EXPECT_EQ(SetAmplification(table.entries[0].measurementHandle, 1), kWriteFailed);
  HidAttributes attributes;
  EXPECT_FALSE(parameter->GetAttributes(attributes));
  EXPECT_FALSE(Readable(*watcher));

  platform.Plug(first);
  EXPECT_TRUE(Readable(*watcher));
  EXPECT_EQ(Dispatched(*watcher),
            (std::vector<std::u16string>{u"\\\\?\\HID#VID_07C0&PID_1185&MI_00#sim-0001A2B3",
                                         u"\\\\?\\HID#VID_07C0&PID_1185&MI_01#sim-0001A2B3"}));
  EXPECT_FALSE(Readable(*watcher));
  first.Emit(1);
  EXPECT_EQ(ReadMeasurement(table), kEndOfFile);
  EXPECT_EQ(first.ActiveStage(), 4);

  DeviceTable again;
  ASSERT_EQ(FindDevices(platform, again), 2);
  EXPECT_EQ(again.entries[0].serial, u"0001A2B3");  // the same place in the listing
  first.Emit(1);
  EXPECT_EQ(ReadMeasurement(again), 7);
  EXPECT_EQ(again.lastAmplification, 0x40);
}

TEST(PlatformPlugTest, ForeignArrivalsAndWatchers) {
  SimPlatform platform;
  platform.AddInstrument();
  auto early = platform.WatchArrivals();
  platform.ForeignDeviceArrives(0x1234, 0xABCD);
  auto late = platform.WatchArrivals();
  ASSERT_TRUE(early && late);
  EXPECT_EQ(Dispatched(*early),
            std::vector<std::u16string>{u"\\\\?\\HID#VID_1234&PID_ABCD&MI_00#sim-foreign"});
  EXPECT_FALSE(Readable(*late));  // a watcher hears only of what arrives after it starts
  EXPECT_EQ(platform.ListInterfaces()->size(), 3u);
  DeviceTable table;
  EXPECT_EQ(FindDevices(platform, table), 1);

  // Plugging what is plugged is no arrival.
  platform.Plug(platform.Instrument(0));
  EXPECT_FALSE(Readable(*early));

  platform.SetWatchFails(true);
  EXPECT_EQ(platform.WatchArrivals(), nullptr);
}

// A handle may outlive the platform and its instrument; it then reads end of file.
TEST(PlatformPlugTest, HandlesOutliveThePlatform) {
  DeviceTable table;
  std::unique_ptr<ArrivalSource> watcher;
  {
    SimPlatform platform;
    platform.AddInstrument().Emit(1);
    watcher = platform.WatchArrivals();
    ASSERT_EQ(FindDevices(platform, table), 1);
  }
  EXPECT_EQ(ReadMeasurement(table), kEndOfFile);
  EXPECT_TRUE(Dispatched(*watcher).empty());
}

}  // namespace
}  // namespace lr51
