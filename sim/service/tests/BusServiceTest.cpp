// lr51-sim's service and the bus backend together: the programs' view of a simulated
// instrument through the socket must be the view they have of a real one.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "devicelib/DeviceTable.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/ParameterChannel.h"
#include "devicelib/ResultCodes.h"
#include "devicelib/Transport.h"
#include "devicelib/vbus/BusConnection.h"
#include "devicelib/vbus/VirtualBusPlatform.h"
#include "sim/SimPlatform.h"
#include "sim/service/BusService.h"
#include "sim/service/tests/ServiceFixture.h"

namespace lr51::vbus {
namespace {

using std::chrono::milliseconds;

using BusServiceTest = ServiceFixture;

TEST_F(BusServiceTest, WithoutAServiceNothingIsListedAndNothingFails) {
  VirtualBusPlatform bus(socketPath_);
  const auto listed = bus.ListInterfaces();
  ASSERT_TRUE(listed.has_value());
  EXPECT_TRUE(listed->empty());
  EXPECT_EQ(bus.Open("vbus:sim:0:MI_00", OpenMode::kWorking), nullptr);
  EXPECT_NE(bus.WatchArrivals(), nullptr);
}

TEST_F(BusServiceTest, AnInstrumentIsFoundReadAndWrittenAsOnTheUsbBus) {
  SimInstrument& instrument = sim_.AddInstrument(u"00C0FFEE");
  StartService();
  VirtualBusPlatform bus(socketPath_);
  DeviceTable table;
  ASSERT_EQ(FindDevices(bus, table), 1);
  EXPECT_EQ(table.entries[0].serialNumber, 0x00C0FFEEu);
  EXPECT_EQ(table.entries[0].product, kParameterProduct);
  ASSERT_EQ(ReadConfig(table), 65);
  EXPECT_EQ(table.config.raw, instrument.ConfigAnswer());

  ASSERT_EQ(SetAmplification(table.entries[0].measurementHandle, 3), 2);
  EXPECT_EQ(instrument.WrittenTo(SimInterface::kMeasurement).back(),
            (std::vector<std::uint8_t>{0x00, 0x03}));

  const std::uint16_t values[] = {1, 65535, 4660};
  instrument.EmitValues(values);
  for (std::uint16_t v : values) {
    ASSERT_EQ(ReadMeasurement(table), 7);
    EXPECT_EQ(table.lastValue, v);
    EXPECT_EQ(table.lastAmplification, 0x20);
  }
}

TEST_F(BusServiceTest, EveryOpenInterfaceGetsItsOwnCopyOfEveryReport) {
  SimInstrument& instrument = sim_.AddInstrument();
  StartService();
  VirtualBusPlatform bus(socketPath_);
  DeviceTable first, second;
  ASSERT_EQ(FindDevices(bus, first), 1);
  ASSERT_EQ(FindDevices(bus, second), 1);
  std::vector<std::uint16_t> values(50);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::uint16_t>(100 + i);
  instrument.EmitValues(values);
  for (DeviceTable* t : {&first, &second}) {
    for (std::uint16_t v : values) {
      ASSERT_EQ(ReadMeasurement(*t), 7);
      ASSERT_EQ(t->lastValue, v);
    }
  }
  EXPECT_EQ(instrument.Counters().delivered, 2 * values.size());
  EXPECT_EQ(instrument.Counters().dropped, 0u);
}

TEST_F(BusServiceTest, AnUnpluggedInstrumentReadsAsGoneAndIsListedNoMore) {
  SimInstrument& instrument = sim_.AddInstrument();
  StartService();
  VirtualBusPlatform bus(socketPath_);
  DeviceTable table;
  ASSERT_EQ(FindDevices(bus, table), 1);
  ASSERT_TRUE(SendControl(socketPath_, static_cast<std::uint8_t>(ControlOp::kUnplug), 0, 0));
  EXPECT_FALSE(instrument.Plugged());
  EXPECT_EQ(ReadMeasurement(table), kEndOfFile);
  DeviceTable again;
  EXPECT_EQ(FindDevices(bus, again), 0);
  EXPECT_FALSE(SendControl(socketPath_, static_cast<std::uint8_t>(ControlOp::kPlug), 7, 0));
}

TEST_F(BusServiceTest, AMalformedMessageClosesThatConnectionAndNothingElse) {
  sim_.AddInstrument();
  StartService();
  VirtualBusPlatform bus(socketPath_);
  DeviceTable table;
  ASSERT_EQ(FindDevices(bus, table), 1);

  auto rogue = BusConnection::Connect(socketPath_);
  ASSERT_NE(rogue, nullptr);
  const std::uint8_t garbage[] = {0x03, 0x00, 0xEE, 0xEE, 0xEE};
  ASSERT_EQ(send(rogue->Fd(), garbage, sizeof garbage, MSG_NOSIGNAL),
            static_cast<ssize_t>(sizeof garbage));
  BusMessage answer;
  EXPECT_EQ(rogue->Receive(answer, kDeadline), ReceiveStatus::kClosed);

  sim_.Instrument(0).EmitValues(std::vector<std::uint16_t>{42});
  ASSERT_EQ(ReadMeasurement(table), 7);
  EXPECT_EQ(table.lastValue, 42);
}

TEST_F(BusServiceTest, ArrivalsReachAWatcherAlsoWhenTheServiceStartsLater) {
  SimInstrument& instrument = sim_.AddInstrument();
  VirtualBusPlatform bus(socketPath_);
  auto arrivals = bus.WatchArrivals();
  ASSERT_NE(arrivals, nullptr);
  std::vector<std::u16string> names;

  StartService();  // the instrument it serves arrives with it
  ASSERT_TRUE(CollectArrivals(*arrivals, names, 2));
  for (const auto& n : names) EXPECT_NE(n.find(u"VID_07C0&PID_1185"), std::u16string::npos);

  names.clear();
  sim_.Unplug(instrument);
  sim_.Plug(instrument);
  ASSERT_TRUE(CollectArrivals(*arrivals, names, 2));
  for (const auto& n : names) EXPECT_NE(n.find(u"VID_07C0&PID_1185"), std::u16string::npos);
}

// Regression: the watch request went unanswered and the client counted itself as watching
// at once, so an arrival right after WatchArrivals could pass it by. Each of 300 watches
// in a row hears the instrument plugged in right after it began.
TEST_F(BusServiceTest, AWatchIsInForceWhenWatchArrivalsReturns) {
  SimInstrument& instrument = sim_.AddInstrument();
  sim_.Unplug(instrument);
  StartService();
  VirtualBusPlatform bus(socketPath_);
  for (int watch = 0; watch < 300; ++watch) {
    auto arrivals = bus.WatchArrivals();
    ASSERT_NE(arrivals, nullptr);
    sim_.Plug(instrument);
    std::vector<std::u16string> names;
    ASSERT_TRUE(CollectArrivals(*arrivals, names, 2)) << "watch " << watch;
    sim_.Unplug(instrument);
  }
}

TEST_F(BusServiceTest, AWatchIsAcknowledgedAndThenSentEveryArrival) {
  SimInstrument& instrument = sim_.AddInstrument();
  sim_.Unplug(instrument);
  StartService();
  auto watcher = BusConnection::Connect(socketPath_);
  ASSERT_NE(watcher, nullptr);
  const auto ack = watcher->Exchange(Message(MessageType::kWatch), MessageType::kStatus, kDeadline);
  ASSERT_TRUE(ack.has_value());
  EXPECT_TRUE(ack->ok);

  sim_.Plug(instrument);
  for (const char* interface : {"MI_00", "MI_01"}) {
    BusMessage arrival;
    ASSERT_EQ(watcher->Receive(arrival, kDeadline), ReceiveStatus::kOk) << interface;
    EXPECT_EQ(arrival.type, MessageType::kArrival);
    EXPECT_NE(arrival.text.find(interface), std::string::npos) << arrival.text;
  }
}

TEST_F(BusServiceTest, AFolderOthersMayEnterIsRefused) {
  const std::string folder = root_ + "/lumenrider51";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  BusService service(sim_, socketPath_);
  std::string error;
  EXPECT_FALSE(service.Start(error));
  EXPECT_NE(error.find("private"), std::string::npos) << error;
}

TEST_F(BusServiceTest, AFolderOfAnotherUserIsRefusedNamingItAndItsOwner) {
  // As root a folder is given away; anybody else finds one of root's.
  std::string folder = "/tmp";
  if (geteuid() == 0) {
    folder = root_ + "/lumenrider51";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // Root in a user namespace that maps no other user (a rootless container) cannot.
    if (chown(folder.c_str(), 65534, 65534) != 0) {
      GTEST_SKIP() << "no other user to give " << folder << " to: chown: " << std::strerror(errno);
    }
  }
  BusService service(sim_, folder + "/bus.sock");
  std::string error;
  EXPECT_FALSE(service.Start(error));
  const std::string owner = "(uid " + std::to_string(geteuid() == 0 ? 65534 : 0) + ")";
  EXPECT_EQ(error.rfind(folder + " is not private to this user: it belongs to ", 0), 0u) << error;
  EXPECT_NE(error.find(owner), std::string::npos) << error;
}

TEST_F(BusServiceTest, ASecondServiceOnTheSameSocketIsRefused) {
  StartService();
  SimPlatform other;
  BusService second(other, socketPath_);
  std::string error;
  EXPECT_FALSE(second.Start(error));
  EXPECT_NE(error.find("already"), std::string::npos) << error;
}

}  // namespace
}  // namespace lr51::vbus
