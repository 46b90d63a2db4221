#include "sim/SimLightModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lr51 {
namespace {

constexpr double kStageGain[] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0};

}  // namespace

void SimLightModel::Set(const SimLight& light) {
  light_ = light;
  random_.seed(light.seed);
  normal_.reset();
}

std::uint16_t SimLightModel::Next(int stage, double rate) {
  const double gain = kStageGain[std::clamp(stage, 0, 5)];
  double value = light_.lightLevel * gain;
  if (light_.driftAmplitude != 0.0 && light_.driftPeriod.count() > 0 && rate > 0.0) {
    const double t = static_cast<double>(index_) / rate;
    const double period = static_cast<double>(light_.driftPeriod.count());
    value *= 1.0 + light_.driftAmplitude * std::sin(2.0 * std::numbers::pi * t / period);
  }
  if (light_.noise != 0.0) value *= 1.0 + light_.noise * normal_(random_);
  ++index_;
  // The amplifier saturates: anything beyond the converter's range reads as its top.
  if (!(value > 0.0)) return 0;
  if (value >= 65535.0) return 65535;
  return static_cast<std::uint16_t>(std::lround(value));
}

}  // namespace lr51
