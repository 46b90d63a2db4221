// What the service keeps of a client once it has gone: nothing beyond bounds set once.
// This program counts every byte allocated and not yet freed, on every thread (its own
// operator new and delete), so a service that runs for days beside loops of short
// clients is seen not to grow.

#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "devicelib/DeviceTable.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/ParameterChannel.h"
#include "devicelib/vbus/VirtualBusPlatform.h"
#include "sim/service/tests/ServiceFixture.h"

namespace {

std::atomic<std::int64_t> gLiveBytes{0};

void* Allocate(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p) gLiveBytes += static_cast<std::int64_t>(malloc_usable_size(p));
  return p;
}

void Free(void* p) noexcept {
  if (!p) return;
  gLiveBytes -= static_cast<std::int64_t>(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

void* operator new(std::size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }

namespace lr51::vbus {
namespace {

using ServiceMemoryTest = ServiceFixture;

// What `lr51 info` and then `lr51 stage 2` do: find the instrument, read its
// configuration, set a stage, and go.
void InfoAndStage(VirtualBusPlatform& bus) {
  DeviceTable table;
  ASSERT_EQ(FindDevices(bus, table), 1);
  ASSERT_EQ(ReadConfig(table), static_cast<int>(kParameterReportLength));
  ASSERT_EQ(SetAmplification(table.entries[0].measurementHandle, 2), kSetAmplificationLength);
  CloseDevices(table);
}

// Regression: lr51-sim grew from 5.1 to 55.5 MB over 186 501 pairs of lr51 info and
// lr51 stage: the instrument kept every report ever written to it (and the service the
// figures of the last 4096 interfaces closed, some 0.5 MB until that bound is reached).
TEST_F(ServiceMemoryTest, NothingOfAClientIsKeptOnceTheBoundsAreReached) {
  SimInstrument& instrument = sim_.AddInstrument();
  StartService();
  VirtualBusPlatform bus(socketPath_);
  // Beyond what the bounds keep: 4096 writes, 4096 interfaces closed (two each pair).
  for (int i = 0; i < 2500; ++i) ASSERT_NO_FATAL_FAILURE(InfoAndStage(bus)) << i;
  ASSERT_TRUE(Eventually([&] { return instrument.OpenInterfaces() == 0; }));
  const std::int64_t before = gLiveBytes;
  constexpr int kMore = 1000;
  for (int i = 0; i < kMore; ++i) ASSERT_NO_FATAL_FAILURE(InfoAndStage(bus)) << i;
  ASSERT_TRUE(Eventually([&] { return instrument.OpenInterfaces() == 0; }));
  const std::int64_t grown = gLiveBytes - before;
  EXPECT_LT(grown, 16 * kMore) << grown / kMore << " bytes a pair kept";
}

}  // namespace
}  // namespace lr51::vbus
