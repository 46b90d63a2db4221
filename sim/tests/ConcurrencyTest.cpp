// Reads on one thread while another writes, closes or unplugs: what the tools' workers
// and windows do to one instrument. Run under ThreadSanitizer.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "devicelib/DeviceTable.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/ResultCodes.h"
#include "sim/SimPlatform.h"

namespace lr51 {
namespace {

using namespace std::chrono_literals;

// Waits, without a bound on the clock, until `done` holds; the test's own timeout guards it.
template <typename F>
void WaitFor(F done) {
  while (!done()) std::this_thread::sleep_for(1ms);
}

// A worker reads while the window thread switches stages on the same handle: every
// report names a stage, none is lost or torn, and the last switch shows.
TEST(ConcurrencyTest, ReadWhileWritingOnTheSameHandle) {
  SimPlatform platform;
  SimInstrument& instrument = platform.AddInstrument();
  DeviceTable table;
  ASSERT_EQ(FindDevices(platform, table), 1);
  instrument.SetPacing(SimPacing::kPaced, 8000.0);

  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::atomic<std::uint8_t> lastCode{0};
  std::thread worker([&] {
    std::uint16_t value = 0;
    std::uint8_t code = 0;
    while (!stop.load()) {
      if (ReadMeasurement(table.entries[0].measurementHandle, value, code) != 7) continue;
      if (AmplificationStage(code) < 0 || AmplificationStage(code) > 5) bad.fetch_add(1);
      lastCode.store(code);
    }
  });
  for (int round = 0; round < 20; ++round) {
    for (int stage = 0; stage < 6; ++stage) {
      ASSERT_EQ(SetAmplification(table.entries[0].measurementHandle, stage), 2);
    }
    std::this_thread::sleep_for(1ms);  // let reports of every stage reach the worker
  }
  WaitFor([&] { return lastCode.load() == 0x80; });
  stop.store(true);
  worker.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(instrument.WrittenTo(SimInterface::kMeasurement).size(), 120u);
}

// The table lets go of its handles while a read waits on a worker: the read keeps its
// interface open until it returns, and the interface closes after.
TEST(ConcurrencyTest, CloseWhileAReadWaits) {
  SimPlatform platform;
  SimInstrument& instrument = platform.AddInstrument();
  DeviceTable table;
  ASSERT_EQ(FindDevices(platform, table), 1);
  std::atomic<int> result{0};
  std::thread worker([&, handle = table.entries[0].measurementHandle]() mutable {
    std::uint16_t value = 0;
    std::uint8_t code = 0;
    result.store(ReadMeasurement(handle, value, code));
    handle.reset();
  });
  WaitFor([&] { return instrument.ReadsInFlight() == 1; });
  CloseDevices(table);
  EXPECT_EQ(instrument.OpenInterfaces(SimInterface::kMeasurement), 1);  // the worker's read
  instrument.Emit(1);
  worker.join();
  EXPECT_EQ(result.load(), 7);
  EXPECT_EQ(instrument.OpenInterfaces(), 0);
}

// A read that waits when the instrument is unplugged, or goes away entirely, ends at
// once with end of file instead of waiting out its bound.
TEST(ConcurrencyTest, UnplugEndsAWaitingRead) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "instrument destroyed" : "unplugged");
    auto instrument = std::make_unique<SimInstrument>();
    DeviceHandle handle = instrument->OpenInterface(SimInterface::kMeasurement, OpenMode::kWorking);
    std::atomic<int> status{-1};
    std::thread worker([&] {
      std::array<std::uint8_t, 7> buffer{};
      status.store(static_cast<int>(handle->Read(buffer, 60s).status));
    });
    WaitFor([&] { return instrument->ReadsInFlight() == 1; });
    if (destroy) {
      instrument.reset();
    } else {
      instrument->SetPlugged(false);
    }
    worker.join();
    EXPECT_EQ(status.load(), static_cast<int>(ReadStatus::kEndOfFile));
  }
}

// The counted silence begins with the read that waits for a report when it is set.
TEST(ConcurrencyTest, CountedNoAnswerEndsTheReadThatWaits) {
  SimInstrument instrument;
  const DeviceHandle h = instrument.OpenInterface(SimInterface::kMeasurement, OpenMode::kWorking);
  std::array<std::uint8_t, 7> report{};
  ReadResult first{};
  const auto start = std::chrono::steady_clock::now();
  std::thread reader([&] { first = h->Read(report, 10s); });
  WaitFor([&] { return instrument.ReadsInFlight() == 1; });
  instrument.SetNoAnswerReads(1);
  reader.join();
  EXPECT_EQ(first.status, ReadStatus::kTimeout);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  instrument.EmitValues(std::vector<std::uint16_t>{5});
  EXPECT_EQ(h->Read(report, 0ms).status, ReadStatus::kOk);  // the count is used up
}

// The in-memory exchange lock: two users of one platform (the tables of two tools in one
// test) never hold an instrument's lock at once, and one that waits has it before the one
// that has just let go has it again. Another instrument's lock, or another platform's, is
// another lock.
TEST(SimExchangeLockTest, UsersOfOnePlatformExcludeEachOtherInTurn) {
  SimPlatform platform;
  SimPlatform otherPlatform;
  {
    const auto held = platform.ExchangeLockOf(u"0001A2B3")->Take(0ms);
    ASSERT_TRUE(held);
    EXPECT_FALSE(platform.ExchangeLockOf(u"0001A2B3")->Take(20ms));
    EXPECT_EQ(platform.ExchangeLockOf(u"0001A2B3")->Problem(),
              "another program holds the in-process instrument's lock");
    EXPECT_TRUE(platform.ExchangeLockOf(u"0001A2B4")->Take(0ms));
    EXPECT_TRUE(otherPlatform.ExchangeLockOf(u"0001A2B3")->Take(0ms));
  }
  EXPECT_EQ(platform.ExchangeLockOf(u"0001A2B3")->Problem(), "");

  constexpr int kTakes = 20;
  constexpr auto kHeld = 5ms;
  std::atomic<int> inside{0};
  std::atomic<int> together{0};
  std::atomic<int> failed{0};
  std::atomic<std::chrono::steady_clock::duration::rep> longest{0};
  const auto user = [&] {
    const auto lock = platform.ExchangeLockOf(u"0001A2B3");
    for (int i = 0; i < kTakes; ++i) {
      const auto asked = std::chrono::steady_clock::now();
      const auto hold = lock->Take(1000ms);
      const auto waited = (std::chrono::steady_clock::now() - asked).count();
      for (auto seen = longest.load();
           waited > seen && !longest.compare_exchange_weak(seen, waited);) {
      }
      if (!hold) {
        ++failed;
        continue;
      }
      if (inside.fetch_add(1) != 0) ++together;
      std::this_thread::sleep_for(kHeld);
      inside.fetch_sub(1);
    }
  };
  std::thread first(user);
  std::thread second(user);
  first.join();
  second.join();
  EXPECT_EQ(together, 0) << "times both held the lock";
  EXPECT_EQ(failed, 0);
  // One turn is the other user's 5 ms; a waiter passed over waits many of them.
  EXPECT_LT(std::chrono::steady_clock::duration(longest.load()), 75ms)
      << std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::duration(longest.load()))
             .count()
      << " ms the longest wait";
}

}  // namespace
}  // namespace lr51
