#include "cli/run/AutoRange.h"

#include <cmath>

namespace lr51::cli {

std::optional<StageExponents> StageTableExponents(const ConfigRecord& config,
                                                  std::string& problem) {
  StageExponents exponents{};
  for (int stage = 0; stage < kStageCount; ++stage) {
    const auto code = config.stageCode[static_cast<std::size_t>(stage)];
    const int exponent = AmplificationExponent(code);
    if (exponent == 0) {
      problem = "the instrument's stage table names no factor for stage " + std::to_string(stage);
      return std::nullopt;
    }
    if (stage > 0 && exponent <= exponents[static_cast<std::size_t>(stage - 1)]) {
      problem = "the instrument's stage table does not rise from stage " +
                std::to_string(stage - 1) + " to stage " + std::to_string(stage);
      return std::nullopt;
    }
    exponents[static_cast<std::size_t>(stage)] = exponent;
  }
  return exponents;
}

std::optional<double> AutoRange::UpThreshold(int stage) const {
  if (stage < 0 || stage + 1 >= kStageCount) return std::nullopt;
  const int step =
      exponents_[static_cast<std::size_t>(stage + 1)] - exponents_[static_cast<std::size_t>(stage)];
  return kUpCeiling / std::pow(10.0, step);
}

std::optional<int> AutoRange::Next(int stage, std::uint16_t value,
                                   std::chrono::microseconds elapsed) {
  if (stage < 0 || stage >= kStageCount) return std::nullopt;
  if (value >= kSaturatedValue) {
    lowSince_.reset();
    if (stage == 0) return std::nullopt;
    return stage - 1;
  }
  const auto threshold = UpThreshold(stage);
  if (!threshold || value >= *threshold) {
    lowSince_.reset();
    return std::nullopt;
  }
  if (!lowSince_) lowSince_ = elapsed;
  if (elapsed - *lowSince_ < kUpHold) return std::nullopt;
  return stage + 1;
}

}  // namespace lr51::cli
