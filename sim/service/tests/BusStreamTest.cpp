// The reports an open interface is streamed: a reader takes in all that waits with one
// read and holds what hidraw would hold; a reader that stops reading holds nobody up and
// its loss is counted; a write on the window thread never waits for a worker's read.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <thread>
#include <vector>

#include "devicelib/DeviceTable.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/ParameterChannel.h"
#include "devicelib/vbus/BusConnection.h"
#include "devicelib/vbus/VirtualBusPlatform.h"
#include "sim/service/tests/ServiceFixture.h"

namespace lr51::vbus {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr char kMeasurement[] = "vbus:sim:0:MI_00";
constexpr char kParameter[] = "vbus:sim:0:MI_01";

// The thread is blocked (in the kernel, waiting for its socket).
bool Sleeping(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
}

std::uint16_t ValueOf(const std::uint8_t (&report)[7]) {
  return static_cast<std::uint16_t>(report[1] | (report[2] << 8));
}

class BusStreamTest : public ServiceFixture {
 protected:
  // Values from `first` on, in chunks the instrument's own queue for the service holds
  // (63), each sent on before the next is made.
  void EmitInChunks(SimInstrument& instrument, std::uint16_t first, std::size_t count,
                    std::size_t opener) {
    const std::size_t chunk = 50;
    for (std::size_t done = 0; done < count; done += chunk) {
      std::vector<std::uint16_t> values(std::min(chunk, count - done));
      std::iota(values.begin(), values.end(), static_cast<std::uint16_t>(first + done));
      instrument.EmitValues(values);
      const std::uint64_t made = done + values.size();
      ASSERT_TRUE(Eventually([&] { return service_->Stats().at(opener).made == made; }));
    }
  }
};

TEST_F(BusStreamTest, OneReadTakesInAllThatWaitsAndKeeps63DroppingTheNewestAsHidraw) {
  SimInstrument& instrument = sim_.AddInstrument();
  StartService();
  VirtualBusPlatform bus(socketPath_);
  const DeviceHandle handle = bus.Open(kMeasurement, OpenMode::kWorking);
  ASSERT_NE(handle, nullptr);
  EmitInChunks(instrument, 1000, 200, 0);
  ASSERT_TRUE(Eventually([&] { return service_->Stats().at(0).delivered == 200; }));

  std::uint8_t report[7] = {};
  ASSERT_EQ(handle->Read(report, 1000ms).status, ReadStatus::kOk);
  EXPECT_EQ(ValueOf(report), 1000);
  // What the first read took in stays with the reader when the service goes.
  StopService();
  for (std::uint16_t v = 1001; v < 1000 + kReportQueueDepth; ++v) {
    ASSERT_EQ(handle->Read(report, 0ms).status, ReadStatus::kOk) << v;
    EXPECT_EQ(ValueOf(report), v);
  }
  EXPECT_EQ(handle->Read(report, 0ms).status, ReadStatus::kEndOfFile);
  EXPECT_EQ(handle->DroppedReports(), 200 - kReportQueueDepth);
}

TEST_F(BusStreamTest, AReaderThatStopsReadingHoldsNobodyUpAndWhatItLosesIsCounted) {
  SimInstrument& instrument = sim_.AddInstrument();
  StartService();
  VirtualBusPlatform bus(socketPath_);
  const DeviceHandle idle = bus.Open(kMeasurement, OpenMode::kWorking);
  DeviceHandle reader = bus.Open(kMeasurement, OpenMode::kWorking);
  ASSERT_TRUE(idle && reader);

  // Far more than the idle reader's socket holds.
  constexpr std::size_t kReports = 60000;
  std::uint8_t report[7] = {};
  for (std::size_t done = 0; done < kReports; done += 50) {
    std::vector<std::uint16_t> values(50);
    std::iota(values.begin(), values.end(), static_cast<std::uint16_t>(done));
    instrument.EmitValues(values);
    for (std::uint16_t v : values) {
      ASSERT_EQ(reader->Read(report, 1000ms).status, ReadStatus::kOk);
      ASSERT_EQ(ValueOf(report), v);
    }
  }
  ASSERT_TRUE(Eventually([&] { return service_->Stats().at(0).made == kReports; }));
  const ConnectionStats stalled = service_->Stats().at(0);
  EXPECT_GT(stalled.dropped, 0u);
  // Besides what it was handed and what it lost, at most a reader's queue waits for it.
  EXPECT_LE(kReports - stalled.delivered - stalled.dropped, kReportQueueDepth);

  EXPECT_EQ(reader->DroppedReports(), 0u);
  reader.reset();
  // The service counts a report as delivered once its send returned, which may be after
  // the reader has taken it: the last count comes a moment after the last read.
  ASSERT_TRUE(Eventually([&] {
    const ConnectionStats s = service_->Stats().at(1);
    return s.read.has_value() && s.delivered == kReports;
  }));
  const ConnectionStats kept = service_->Stats().at(1);
  EXPECT_EQ(kept.made, kReports);
  EXPECT_EQ(kept.delivered, kReports);
  EXPECT_EQ(kept.dropped, 0u);
  EXPECT_EQ(*kept.read, kReports);
}

// Regression: the drop of what waits before a command saw only what had reached the
// program's socket. The copies of another program's answers that the service still held
// for it (its socket full while the other program made exchange after exchange) or was
// about to send arrived after the drop, and the first was read as the answer: a status
// answer read as a configuration of zeros, or the reverse, a refusal taken for accepted.
// Many idle parameter interfaces open make the service take long over each pass.
TEST_F(BusStreamTest, AnAnswerReachesEveryOtherInterfaceBeforeTheProgramWhoseCommandMadeIt) {
  SimInstrument& instrument = sim_.AddInstrument();
  instrument.SetStartupStatus(1);
  StartService();
  VirtualBusPlatform bus(socketPath_);
  DeviceTable reader;
  ASSERT_EQ(FindDevices(bus, reader), 1);
  std::vector<DeviceHandle> others;
  for (int i = 0; i < 300; ++i) {
    others.push_back(bus.Open(kParameter, OpenMode::kWorking));
    ASSERT_NE(others.back(), nullptr);
  }
  DeviceTable setter;
  ASSERT_EQ(FindDevices(bus, setter), 1);
  constexpr int kExchanges = 500;
  int wrongConfigs = 0, failedConfigs = 0, accepted = 0;
  std::thread reads([&] {
    for (int i = 0; i < kExchanges; ++i) {
      reader.config = ConfigRecord{};
      if (ReadConfig(reader) != static_cast<int>(kParameterReportLength)) {
        ++failedConfigs;
      } else if (reader.config.serialNumber != 0x0001A2B3u) {
        ++wrongConfigs;
      }
    }
  });
  for (int i = 0; i < kExchanges; ++i) {
    if (SetStartupAmplification(setter, 3)) ++accepted;
  }
  reads.join();
  EXPECT_EQ(accepted, 0) << "refusals taken for accepted, of " << kExchanges;
  EXPECT_EQ(wrongConfigs, 0) << "of " << kExchanges;
  EXPECT_EQ(failedConfigs, 0) << "of " << kExchanges;
}

// Regression: the reader took the interface's lock back after every 10 ms slice and a
// stage change from the window thread waited up to seconds for its turn.
TEST_F(BusStreamTest, AStageChangeNeverWaitsForTheWorkersPendingRead) {
  SimInstrument& instrument = sim_.AddInstrument();
  instrument.SetPacing(SimPacing::kDriven, 8000);
  StartService();
  VirtualBusPlatform bus(socketPath_);
  DeviceTable table;
  ASSERT_EQ(FindDevices(bus, table), 1);
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> reads{0};
  std::thread worker([&] {
    while (!stop) {
      ReadMeasurement(table);
      ++reads;
    }
  });
  auto longest = steady_clock::duration::zero();
  for (int k = 1; k <= 30; ++k) {
    const std::uint64_t before = reads;
    ASSERT_TRUE(Eventually([&] { return reads > before + 20; }));
    const auto began = steady_clock::now();
    ASSERT_EQ(SetAmplification(table.entries[0].measurementHandle, k % 6), 2);
    longest = std::max(longest, steady_clock::now() - began);
    EXPECT_EQ(instrument.ActiveStage(), k % 6);
  }
  stop = true;
  worker.join();
  EXPECT_LT(longest, 50ms) << std::chrono::duration<double, std::milli>(longest).count() << " ms";
}

// What each reader took is known to the service at every moment, also of one that dies
// without a word: it counts in memory the two share.
TEST_F(BusStreamTest, WhatAReaderTookIsCountedAsItTakesIt) {
  SimInstrument& instrument = sim_.AddInstrument();
  StartService();
  VirtualBusPlatform bus(socketPath_);
  DeviceHandle handle = bus.Open(kMeasurement, OpenMode::kWorking);
  ASSERT_NE(handle, nullptr);
  EmitInChunks(instrument, 0, 10, 0);
  std::uint8_t report[7] = {};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(handle->Read(report, 1000ms).status, ReadStatus::kOk);
  EXPECT_EQ(service_->Stats().at(0).read, 3u);
  handle.reset();
  EXPECT_EQ(service_->Stats().at(0).read, 3u);
  // The name of the shared memory is gone from the bus folder as soon as the reader has it.
  for (const auto& entry : std::filesystem::directory_iterator(root_ + "/lumenrider51"))
    EXPECT_EQ(entry.path().filename(), "bus.sock");
}

// Regression: a client that closed with reports unread in its socket left the service an
// error on the connection, and the service closed it at once, what it sent last unread.
TEST_F(BusStreamTest, WhatAClientSentBeforeItClosedWithReportsUnreadIsCarriedOut) {
  SimInstrument& instrument = sim_.AddInstrument();
  StartService();
  auto client = BusConnection::Connect(socketPath_);
  ASSERT_NE(client, nullptr);
  BusMessage open = Message(MessageType::kOpen);
  open.mode = OpenMode::kWorking;
  open.text = "sim:0:MI_00";
  ASSERT_TRUE(client->Exchange(open, MessageType::kStatus));
  EmitInChunks(instrument, 0, 10, 0);
  ASSERT_TRUE(Eventually([&] { return service_->Stats().at(0).delivered == 10; }));
  BusMessage write = Message(MessageType::kWrite);
  write.report = {0x00, 0x03};
  ASSERT_TRUE(client->Send(write));
  client.reset();  // with the 10 reports unread
  EXPECT_TRUE(Eventually([&] { return instrument.ActiveStage() == 3; }));
}

TEST_F(BusStreamTest, AReadThatDoesNotWaitReturnsAtOnceWhileAnotherReadWaits) {
  SimInstrument& instrument = sim_.AddInstrument();
  StartService();
  VirtualBusPlatform bus(socketPath_);
  const DeviceHandle handle = bus.Open(kMeasurement, OpenMode::kWorking);
  ASSERT_NE(handle, nullptr);
  std::atomic<pid_t> workerTid{0};
  std::uint16_t waited = 0;
  std::thread worker([&] {
    std::uint8_t report[7] = {};
    workerTid = gettid();
    if (handle->Read(report, 10s).status == ReadStatus::kOk) waited = ValueOf(report);
  });
  ASSERT_TRUE(Eventually([&] { return workerTid != 0 && Sleeping(workerTid); }));
  std::uint8_t report[7] = {};
  const auto began = steady_clock::now();
  EXPECT_EQ(handle->Read(report, 0ms).status, ReadStatus::kTimeout);
  EXPECT_LT(steady_clock::now() - began, 100ms);
  instrument.EmitValues(std::vector<std::uint16_t>{77});
  worker.join();
  EXPECT_EQ(waited, 77);
}

}  // namespace
}  // namespace lr51::vbus
