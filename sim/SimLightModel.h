#pragma once
// The raw value the photodiode and its amplifier give: light level times the stage's
// gain, a slow drift and noise, held to what 16 bits can carry. Depends only on the
// number of reports produced, never on the wall clock, so a seeded run repeats exactly.

#include <cstdint>
#include <random>

#include "sim/SimInstrument.h"

namespace lr51 {

class SimLightModel {
 public:
  SimLightModel() { Set(SimLight{}); }

  const SimLight& Light() const { return light_; }
  void Set(const SimLight& light);  // reseeds the noise, keeps the instrument's time
  void SetLightLevel(double lightLevel) { light_.lightLevel = lightLevel; }

  // The value of the next report at `stage` (0..5) when `rate` reports are sent a second.
  std::uint16_t Next(int stage, double rate);

 private:
  SimLight light_;
  std::mt19937 random_;
  std::normal_distribution<double> normal_{0.0, 1.0};
  std::uint64_t index_ = 0;
};

}  // namespace lr51
