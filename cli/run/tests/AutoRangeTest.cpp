// When --auto-range switches: down at saturation, up after a quarter of a second of low
// readings, never back and forth on a steady source; and the stage tables it works on.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cli/run/AutoRange.h"

namespace lr51::cli {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

constexpr StageExponents kNominal{3, 4, 5, 6, 7, 8};

TEST(AutoRange, DownAtASaturatedReadingUpAfterAQuarterSecondOfLowOnes) {
  struct Step {
    int stage;
    std::uint16_t value;
    microseconds elapsed;
    std::optional<int> next;
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"saturated goes one stage down", {{3, 65535, 0us, 2}}},
      {"saturated at stage 0 stays", {{0, 65535, 0us, std::nullopt}}},
      {"just below the top stays", {{3, 65534, 0us, std::nullopt}}},
      {"low for 0.25 s goes one stage up",
       {{2, 3999, 0us, std::nullopt}, {2, 100, 249'999us, std::nullopt}, {2, 3000, 250ms, 3}}},
      {"one reading at the threshold starts the hold anew",
       {{2, 3999, 0us, std::nullopt},
        {2, 4000, 100ms, std::nullopt},
        {2, 3999, 200ms, std::nullopt},
        {2, 3999, 449ms, std::nullopt},
        {2, 3999, 450ms, 3}}},
      {"a saturated reading starts the hold anew too",
       {{2, 3999, 0us, std::nullopt}, {2, 65535, 100ms, 1}, {2, 10, 300ms, std::nullopt}}},
      {"low at the top stage stays", {{5, 0, 0us, std::nullopt}, {5, 0, 1s, std::nullopt}}},
      {"no stage, no decision", {{-3, 65535, 0us, std::nullopt}, {6, 0, 1s, std::nullopt}}},
  };
  for (const auto& c : cases) {
    AutoRange range(kNominal);
    for (const Step& s : c.steps) {
      EXPECT_EQ(range.Next(s.stage, s.value, s.elapsed), s.next)
          << c.name << ": " << s.value << " at stage " << s.stage << ", " << s.elapsed.count()
          << " us";
    }
  }
  // The threshold follows the step to the next stage's factor.
  EXPECT_EQ(AutoRange(kNominal).UpThreshold(0), 4000.0);
  EXPECT_EQ(AutoRange({3, 5, 6, 7, 8, 9}).UpThreshold(0), 400.0);
  EXPECT_EQ(AutoRange(kNominal).UpThreshold(5), std::nullopt);
}

// A steady source, its raw value the light times 10^stage with the drift (2 % over a
// minute) and noise (0.5 %) of the simulated instrument, 20 s at 1000 readings a second, at light
// levels on both sides of every boundary: the run settles on a stage and never goes back the way it
// came.
TEST(AutoRange, ASteadySourceAtAStageBoundaryIsSwitchedOnceNeverBackAndForth) {
  constexpr double kDrift = 0.02;
  constexpr double kNoise = 0.005;
  std::vector<double> levels;
  for (int stage = 0; stage < 5; ++stage) {
    const double decade = std::pow(10.0, stage);
    // Where the next stage would read the threshold, and where this one saturates.
    for (const double f : {0.97, 1.0, 1.03}) levels.push_back(f * 4000.0 / 10.0 / decade);
    for (const double f : {0.97, 1.0, 1.03}) levels.push_back(f * 65535.0 / decade);
  }
  for (const double level : levels) {
    for (const int first : {0, 5}) {
      AutoRange range(kNominal);
      int stage = first;
      std::vector<int> stages{stage};
      std::uint32_t seed = 12345;
      for (int i = 0; i < 20'000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = (static_cast<double>(seed >> 8) / (1u << 24) - 0.5) * 3.4;  // ~N(0,1)
        const double t = i / 1000.0;
        const double drift = 1 + kDrift * std::sin(2 * M_PI * t / 60.0);
        const double raw = level * std::pow(10.0, stage) * drift * (1 + kNoise * noise);
        const auto value = static_cast<std::uint16_t>(std::clamp(std::lround(raw), 0L, 65535L));
        if (const auto next = range.Next(stage, value, microseconds(i * 1000))) {
          range.Switched();
          stage = *next;
          stages.push_back(stage);
        }
      }
      // Monotonic: only down from the top, only up from the bottom.
      for (std::size_t k = 1; k < stages.size(); ++k) {
        EXPECT_EQ(stages[k] - stages[k - 1], first == 0 ? 1 : -1)
            << "light " << level << ", from stage " << first << ": switch " << k << " to "
            << stages[k];
      }
    }
  }
}

TEST(AutoRange, StageTablesThatCarryARangeAndThoseThatDoNot) {
  ConfigRecord config;
  config.stageCode = {0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
  std::string problem;
  EXPECT_EQ(StageTableExponents(config, problem), kNominal) << problem;
  const struct {
    std::array<std::uint16_t, 6> codes;
    const char* problem;
  } refused[] = {
      {{0x04, 0x08, 0x00, 0x20, 0x40, 0x80},
       "the instrument's stage table names no factor for stage 2"},
      {{0x04, 0x08, 0x18, 0x20, 0x40, 0x80},
       "the instrument's stage table names no factor for stage 2"},
      {{0x04, 0x08, 0x08, 0x20, 0x40, 0x80},
       "the instrument's stage table does not rise from stage 1 to stage 2"},
      {{0x80, 0x40, 0x20, 0x10, 0x08, 0x04},
       "the instrument's stage table does not rise from stage 0 to stage 1"},
  };
  for (const auto& r : refused) {
    config.stageCode = r.codes;
    problem.clear();
    EXPECT_EQ(StageTableExponents(config, problem), std::nullopt) << r.problem;
    EXPECT_EQ(problem, r.problem);
  }
}

}  // namespace
}  // namespace lr51::cli
