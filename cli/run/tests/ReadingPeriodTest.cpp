// The period of a run's readings, from when they arrived: never before the instrument made
// them, often after. However late some arrive, the period puts each reading where it was
// made.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "cli/run/ReadingPeriod.h"

namespace lr51::cli {
namespace {

using std::chrono::microseconds;

constexpr double kPeriod = 125.0;  // us, 8000 reports a second
constexpr std::uint64_t kReadings = 16000;

// How late reading k arrives, in microseconds.
struct Case {
  const char* what;
  std::function<double(std::uint64_t k)> late;
};

TEST(ReadingPeriod, PutsEveryReadingWhereItWasMadeHoweverLateSomeArrive) {
  const Case cases[] = {
      {"all on time", [](std::uint64_t) { return 0.0; }},
      {"the first late by almost a period: the others seem early",
       [](std::uint64_t k) { return k == 0 ? 120.0 : 0.0; }},
      {"a stall of 4 ms every 1000 readings, what waited then read at once",
       [](std::uint64_t k) {
         return std::max(0.0, 4000.0 - kPeriod * static_cast<double>(k % 1000));
       }},
      {"sent 4 at a time, each arriving with the last of its four",
       [](std::uint64_t k) { return kPeriod * static_cast<double>(3 - k % 4); }},
      {"the last 100 held up by 3 ms",
       [](std::uint64_t k) { return k >= kReadings - 100 ? 3000.0 : 0.0; }},
      {"a steady 40 us late with a jitter of up to 100 us",
       [](std::uint64_t k) { return 40.0 + static_cast<double>((k * 7919) % 100); }},
  };
  for (const Case& c : cases) {
    ReadingPeriod period;
    const double first = c.late(0);
    for (std::uint64_t k = 0; k < kReadings; ++k) {
      const double arrived = kPeriod * static_cast<double>(k) + c.late(k) - first;
      period.Add(k, microseconds(std::llround(arrived)));
    }
    ASSERT_TRUE(period.Known()) << c.what;
    EXPECT_NEAR(static_cast<double>(period.At(kReadings - 1).count()),
                kPeriod * static_cast<double>(kReadings - 1), kPeriod / 4)
        << c.what;
  }
}

// An hour's run at 20000 reports a second, of which every 9973rd reading is given: the
// period stays exact to the microsecond at the end.
TEST(ReadingPeriod, HoldsForAsLongAsARunGoes) {
  ReadingPeriod period;
  constexpr std::uint64_t kLast = 72'000'000;
  for (std::uint64_t k = 0; k <= kLast; k += 9973) {
    period.Add(k, microseconds(static_cast<std::int64_t>(k) * 50));
  }
  EXPECT_EQ(period.At(kLast).count(), static_cast<std::int64_t>(kLast) * 50);
}

}  // namespace
}  // namespace lr51::cli
