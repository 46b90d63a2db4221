// A read in progress on a worker keeps its interface open when the window thread closes
// the table meanwhile (a Connect or a window close during a measurement).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "devicelib/DeviceTable.h"
#include "devicelib/MeasurementChannel.h"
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

}  // namespace
}  // namespace lr51
