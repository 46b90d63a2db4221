#pragma once
// The values lr51's options take, read from their texts without the C library, whose
// numbers follow the locale.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace lr51::cli {

// The readings lr51 dark takes at each stage unless told, and the most it takes.
inline constexpr std::uint64_t kDefaultDarkSamples = 1000;
inline constexpr std::uint64_t kMostDarkSamples = 1'000'000;

// The value texts of the options, also used by the tests of their refusals.
std::optional<std::uint64_t> ParseCount(const std::string& text);                 // 1..10^15
std::optional<std::chrono::microseconds> ParseDuration(const std::string& text);  // > 0
std::optional<int> ParseStage(const std::string& text);                           // 0..5
std::optional<std::uint32_t> ParseSerial(const std::string& text);                // 1..8 hex digits

}  // namespace lr51::cli
