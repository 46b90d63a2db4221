// The service under clients that misbehave: one that never reads what it asked for holds
// no other client up and does not make the service grow without bound; connections
// beyond the most it serves are told why, and a listing says it.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "devicelib/vbus/BusConnection.h"
#include "devicelib/vbus/VirtualBusPlatform.h"
#include "sim/service/tests/ServiceFixture.h"

namespace lr51::vbus {
namespace {

using HostileClientTest = ServiceFixture;

std::unique_ptr<BusConnection> Watcher(const std::string& socketPath) {
  auto watcher = BusConnection::Connect(socketPath);
  if (!watcher || !watcher->Exchange(Message(MessageType::kWatch), MessageType::kStatus)) {
    return nullptr;
  }
  return watcher;
}

// Regression: the arrivals went out on one thread that blocked in send() once a watcher
// that never read had its socket full, after 139 unplug and plug cycles, and from then on
// no watcher heard of any arrival.
TEST_F(HostileClientTest, AWatcherThatNeverReadsHoldsUpNoOtherWatcher) {
  SimInstrument& instrument = sim_.AddInstrument();
  StartService();
  const auto stuck = Watcher(socketPath_);
  ASSERT_NE(stuck, nullptr);
  VirtualBusPlatform bus(socketPath_);
  const auto arrivals = bus.WatchArrivals();
  ASSERT_NE(arrivals, nullptr);
  for (int cycle = 0; cycle < 300; ++cycle) {
    sim_.Unplug(instrument);
    sim_.Plug(instrument);
    std::vector<std::u16string> names;
    ASSERT_TRUE(CollectArrivals(*arrivals, names, 2)) << "cycle " << cycle;
  }
}

TEST_F(HostileClientTest, AWatcherFarBehindIsLetGoInsteadOfPilingUpItsArrivals) {
  SimInstrument& instrument = sim_.AddInstrument();
  StartService();
  const auto stuck = Watcher(socketPath_);
  ASSERT_NE(stuck, nullptr);
  constexpr int kCycles = 10000;  // far more than its socket holds
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    sim_.Unplug(instrument);
    sim_.Plug(instrument);
  }
  // What it gets when it reads at last: some of the arrivals, then the end of the stream.
  int received = 0;
  BusMessage message;
  ReceiveStatus status;
  while ((status = stuck->Receive(message, kDeadline)) == ReceiveStatus::kOk) ++received;
  EXPECT_EQ(status, ReceiveStatus::kClosed);
  EXPECT_LT(received, 2 * kCycles);
}

TEST_F(HostileClientTest, ConnectionsBeyondTheMostServedAreToldWhyAndAListingSaysIt) {
  sim_.AddInstrument();
  StartService(3);
  std::vector<std::unique_ptr<BusConnection>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(BusConnection::Connect(socketPath_));
    ASSERT_NE(held.back(), nullptr);
    // Answered: the service has taken it in.
    ASSERT_TRUE(held.back()->Exchange(Message(MessageType::kList), MessageType::kListReply));
  }
  VirtualBusPlatform bus(socketPath_);
  const auto none = bus.ListInterfaces();
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
  EXPECT_NE(bus.Problem().find("refused the connection: it serves 3 connections"),
            std::string::npos)
      << bus.Problem();

  held.pop_back();
  ASSERT_TRUE(Eventually([&] { return bus.ListInterfaces()->size() == 2; })) << bus.Problem();
  EXPECT_EQ(bus.Problem(), "");
}

// A client that opens and closes an interface over and over (a tool that searches again
// and again) does not make the service's figures grow without bound: 4096 interfaces
// closed keep their own figures, and the others are summed in one line for their path.
TEST_F(HostileClientTest, TheFiguresOfInterfacesClosedLongAgoAreLetGo) {
  sim_.AddInstrument();
  StartService();
  VirtualBusPlatform bus(socketPath_);
  const DeviceHandle kept = bus.Open("vbus:sim:0:MI_00", OpenMode::kWorking);
  ASSERT_NE(kept, nullptr);
  for (int i = 0; i < 4100; ++i)
    ASSERT_NE(bus.Open("vbus:sim:0:MI_00", OpenMode::kWorking), nullptr);
  // The one still open, 4096 closed, and the sum of the 4 others.
  EXPECT_TRUE(Eventually([&] { return service_->Stats().size() == 4098; }))
      << service_->Stats().size();
  EXPECT_EQ(service_->Stats().back().summed, 4u);
}

// Regression: the figures kept were those of the last 4096 interfaces closed, so after a
// while of short clients (loops of lr51 info and stage) the count of a long run's reader,
// which the figures of a run are checked against, was gone.
TEST_F(HostileClientTest, ALongReadersCountOutlivesThousandsOfShortClients) {
  SimInstrument& instrument = sim_.AddInstrument();
  StartService();
  VirtualBusPlatform bus(socketPath_);
  std::uint8_t report[7] = {};
  const auto readOne = [&](const DeviceHandle& handle) {
    instrument.EmitValues(std::vector<std::uint16_t>{20});
    return handle->Read(report, 1000ms).status == ReadStatus::kOk;
  };
  DeviceHandle longRun = bus.Open("vbus:sim:0:MI_00", OpenMode::kWorking);
  ASSERT_NE(longRun, nullptr);
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(readOne(longRun));
  longRun.reset();
  constexpr int kShort = 5000;
  for (int i = 0; i < kShort; ++i) {
    const DeviceHandle handle = bus.Open("vbus:sim:0:MI_00", OpenMode::kWorking);
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(readOne(handle)) << i;
  }
  ASSERT_TRUE(Eventually([&] { return instrument.OpenInterfaces() == 0; }));
  const auto stats = service_->Stats();
  EXPECT_EQ(stats.front().read, 50u) << "the long run's line";
  // Every report read is in a line of its own or in the sum.
  std::uint64_t read = 0;
  for (const ConnectionStats& s : stats) read += s.read.value_or(0);
  EXPECT_EQ(read, 50u + kShort);
}

}  // namespace
}  // namespace lr51::vbus
