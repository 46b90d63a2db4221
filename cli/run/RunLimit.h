#pragma once
// How long a run goes on: a number of readings, a time, or until it is stopped.

#include <chrono>
#include <cstdint>

namespace lr51::cli {

enum class LimitKind { kNone, kSamples, kTime, kContinuous };

struct RunLimit {
  LimitKind kind = LimitKind::kNone;
  std::uint64_t samples = 0;
  std::chrono::microseconds time{0};
};

}  // namespace lr51::cli
