// The service under clients that misbehave: one that never reads what it asked for holds
// no other client up and does not make the service grow without bound; connections
// beyond the most it serves are told why, and a listing says it.

#include <gtest/gtest.h>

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
// and again) does not make the service's figures grow without bound: those of the last
// 4096 interfaces closed are kept.
TEST_F(HostileClientTest, TheFiguresOfInterfacesClosedLongAgoAreLetGo) {
  sim_.AddInstrument();
  StartService();
  VirtualBusPlatform bus(socketPath_);
  const DeviceHandle kept = bus.Open("vbus:sim:0:MI_00", OpenMode::kWorking);
  ASSERT_NE(kept, nullptr);
  for (int i = 0; i < 4100; ++i)
    ASSERT_NE(bus.Open("vbus:sim:0:MI_00", OpenMode::kWorking), nullptr);
  // The one still open, and the last 4096 closed.
  EXPECT_TRUE(Eventually([&] { return service_->Stats().size() == 4097; }))
      << service_->Stats().size();
}

}  // namespace
}  // namespace lr51::vbus
