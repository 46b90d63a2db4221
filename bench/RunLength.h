#pragma once
// The measuring runs of the window benchmarks last their real length (10 or 30 seconds)
// for the figures; the smoke run of CI (scripts/bench-smoke sets LR51_BENCH_SMOKE) only
// proves that they still run, and cuts each to one second.

#include <chrono>
#include <cstdlib>

namespace lr51 {

inline std::chrono::seconds RunLength(std::chrono::seconds measuring) {
  const char* smoke = std::getenv("LR51_BENCH_SMOKE");
  if (smoke != nullptr && *smoke != '\0') return std::chrono::seconds{1};
  return measuring;
}

}  // namespace lr51
