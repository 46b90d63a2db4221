#pragma once
// The runtime field and its spin: how a text becomes seconds, and what a spin step does.

#include <QString>
#include <cstdint>

namespace lr51 {

inline constexpr std::int32_t kRuntimeSpinMin = 0;
inline constexpr std::int32_t kRuntimeSpinMax = 100;

// The text read as a decimal integer: leading blanks skipped, an optional sign, then
// digits up to the first other character. No digits give 0; a value beyond the signed
// 32-bit range gives the nearest limit.
std::int32_t ParseRuntimeText(const QString& text);

// A spin step added to the runtime and held to 0..100. A typed value is never clamped by
// itself; only the next step brings it back into range.
std::int32_t StepRuntime(std::int32_t runtimeSeconds, int step);

}  // namespace lr51
