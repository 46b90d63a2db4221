// A read in progress on a worker keeps its interface open when the window thread closes
// the table meanwhile (a Connect or a window close during a measurement).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "devicelib/DeviceTable.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/ResultCodes.h"
#include "sim/SimPlatform.h"

namespace lr51 {
namespace {

TEST(SharedHandleTest, CloseDuringReadKeepsInterfaceOpenUntilTheReadReturns) {
  SimPlatform platform;
  SimInstrument& instrument = platform.AddInstrument();
  DeviceTable table;
  ASSERT_EQ(FindDevices(platform, table), 1);

  // The worker reads through the table, as Derezarori's worker does; the window thread
  // closes the table only once the read is under way.
  std::atomic<int> result{0};
  std::thread worker([&] { result = ReadMeasurement(table); });
  while (instrument.ReadsInFlight() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  CloseDevices(table);
  EXPECT_EQ(instrument.OpenInterfaces(SimInterface::kParameter), 0);
  EXPECT_EQ(instrument.OpenInterfaces(SimInterface::kMeasurement), 1);

  const std::uint16_t sent = 4242;
  instrument.EmitValues({&sent, 1});
  worker.join();
  EXPECT_EQ(result, 7);
  EXPECT_EQ(table.lastValue, 4242);
  EXPECT_EQ(instrument.OpenInterfaces(), 0);
}

// The window thread closes the table while the worker goes on reading through it: the
// worker takes entry 0's handle anew for every read, and the close lets go of it at the
// same moment. Under ThreadSanitizer a handle that is copied while it is reset is a
// reported race; without it the read just sees the handle or its absence.
TEST(SharedHandleTest, ClosingTheTableWhileAWorkerLoopsOnItsHandleIsNoRace) {
  SimPlatform platform;
  SimInstrument& instrument = platform.AddInstrument();
  instrument.SetPacing(SimPacing::kFreeRunning);  // every read returns at once
  DeviceTable table;
  ASSERT_EQ(FindDevices(platform, table), 1);

  std::atomic<int> reads{0};
  std::atomic<int> lastResult{0};
  std::thread worker([&] {
    int result = 0;
    do {
      result = ReadMeasurement(table);
      reads.fetch_add(1);
    } while (result == kMeasurementReportLength);
    lastResult = result;
  });
  while (reads.load() < 1000) std::this_thread::yield();
  CloseDevices(table);
  worker.join();

  // Once the close is seen the worker's next read has no handle to take.
  EXPECT_EQ(lastResult, kInvalidHandle);
  EXPECT_EQ(instrument.OpenInterfaces(), 0);
}

}  // namespace
}  // namespace lr51
