// Reports paced by the producer thread, and free-running reports for benchmarks. Rates
// are checked only as loose ratios of what the clock saw: the machine is shared.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>
#include <vector>

#include "devicelib/HidPlatform.h"
#include "sim/SimInstrument.h"

namespace lr51 {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

ReadStatus ReadOne(const DeviceHandle& handle, std::chrono::milliseconds wait) {
  std::array<std::uint8_t, 7> buffer{};
  return handle->Read(buffer, wait).status;
}

// A reader that keeps up sees the chosen rate: what was produced over what the clock
// saw, within a factor that only a badly stalled machine could miss.
TEST(PacingTest, PacedRateIsRoughlyTheChosenOne) {
  for (double rate : {1000.0, 8000.0}) {
    SCOPED_TRACE(rate);
    SimInstrument instrument;
    const DeviceHandle h = instrument.OpenInterface(SimInterface::kMeasurement, OpenMode::kWorking);
    const auto start = Clock::now();
    instrument.SetPacing(SimPacing::kPaced, rate);
    std::uint64_t read = 0;
    while (Clock::now() - start < 400ms) {
      if (ReadOne(h, 100ms) == ReadStatus::kOk) ++read;
    }
    instrument.SetPacing(SimPacing::kOnDemand);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const SimCounters c = instrument.Counters();
    EXPECT_GT(static_cast<double>(c.produced), 0.5 * rate * seconds);
    EXPECT_LT(static_cast<double>(c.produced), 1.5 * rate * seconds);
    EXPECT_EQ(c.delivered, read);
  }
}

// Batches keep to the schedule: a wake-up that comes late shifts no later report. Seen at
// the producer, how late each batch came against the schedule: a schedule that slips
// grows later by each wake-up's delay until it sends two at once, then begins again (at
// 1000 reports a second, late by half a period in the middle); one that holds comes about
// equally late every time, whatever an odd stall of a loaded machine does to a few.
TEST(PacingTest, APacedInstrumentKeepsToItsSchedule) {
  SimInstrument instrument;
  const DeviceHandle h = instrument.OpenInterface(SimInterface::kMeasurement, OpenMode::kWorking);
  constexpr double kRate = 1000.0;
  const auto begun = Clock::now();
  instrument.SetPacing(SimPacing::kPaced, kRate);
  std::uint64_t last = 0;
  std::vector<double> lateness;  // seconds after its report was due
  while (lateness.size() < 300 && Clock::now() - begun < 10s) {
    // Looked at often, without keeping the producer from the instrument.
    std::this_thread::sleep_for(100us);
    const std::uint64_t produced = instrument.Counters().produced;
    if (produced == last) continue;
    last = produced;
    const double since = std::chrono::duration<double>(Clock::now() - begun).count();
    lateness.push_back(since - static_cast<double>(produced) / kRate);
  }
  instrument.SetPacing(SimPacing::kOnDemand);
  ASSERT_EQ(lateness.size(), 300u);
  // Against the earliest, which bears the producer's start and this watcher's delays.
  const double earliest = *std::min_element(lateness.begin(), lateness.end());
  std::nth_element(lateness.begin(), lateness.begin() + 150, lateness.end());
  EXPECT_LT(lateness[150] - earliest, 0.25e-3) << "the middle batch, against the earliest";
}

// A reader that stops reading finds 63 reports waiting and the rest counted as lost;
// once pacing ends nothing more is produced.
TEST(PacingTest, ReaderThatFallsBehindLosesTheNewest) {
  SimInstrument instrument;
  const DeviceHandle h = instrument.OpenInterface(SimInterface::kMeasurement, OpenMode::kWorking);
  instrument.SetPacing(SimPacing::kPaced, 8000.0);
  while (instrument.Counters().produced < 200) std::this_thread::sleep_for(5ms);
  instrument.SetPacing(SimPacing::kOnDemand);
  const SimCounters c = instrument.Counters();
  EXPECT_EQ(instrument.Queued(SimInterface::kMeasurement), kSimQueueDepth);
  EXPECT_EQ(c.dropped, c.produced - kSimQueueDepth);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(instrument.Counters().produced, c.produced);
}

// Paced and silent: the read waits its whole bound, as on the real instrument.
TEST(PacingTest, NoAnswerWhilePacedWaitsTheBound) {
  SimInstrument instrument;
  const DeviceHandle h = instrument.OpenInterface(SimInterface::kMeasurement, OpenMode::kWorking);
  instrument.SetNoAnswer(true);
  instrument.SetPacing(SimPacing::kPaced, 8000.0);
  const auto start = Clock::now();
  EXPECT_EQ(ReadOne(h, 30ms), ReadStatus::kTimeout);
  EXPECT_GE(Clock::now() - start, 30ms);
  EXPECT_EQ(instrument.ReadsInFlight(), 0);
  EXPECT_EQ(instrument.Counters().produced, 0u);
}

// Free-running: every read gets a report, none is ever lost, and each reader sees them all.
TEST(PacingTest, FreeRunningReportsComeAsFastAsTheyAreRead) {
  SimInstrument instrument;
  instrument.SetPacing(SimPacing::kFreeRunning);
  const DeviceHandle a = instrument.OpenInterface(SimInterface::kMeasurement, OpenMode::kWorking);
  const DeviceHandle b = instrument.OpenInterface(SimInterface::kMeasurement, OpenMode::kWorking);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(ReadOne(a, 1000ms), ReadStatus::kOk);
  EXPECT_EQ(instrument.Counters().produced, 1000u);
  EXPECT_EQ(instrument.Queued(SimInterface::kMeasurement), kSimQueueDepth);  // b's, full
  EXPECT_EQ(instrument.Counters().dropped, 1000u - kSimQueueDepth);
  // A read that does not wait asks what is queued; it makes no report (dropping what is
  // waiting before a run must end).
  EXPECT_EQ(ReadOne(a, 0ms), ReadStatus::kTimeout);
  EXPECT_EQ(instrument.Counters().produced, 1000u);
}

}  // namespace
}  // namespace lr51
