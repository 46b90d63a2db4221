#pragma once
// The texts of the histogram list and of the start time. Locale-independent: they read
// the same under any locale the program runs in. Times are local time.

#include <chrono>
#include <cstdint>
#include <string>

namespace lr51 {

// What the "%" column shows while the run has taken no reading yet (a run started on a
// kept histogram, before its first reading): there is no share of nothing, and a dash
// cannot be mistaken for a measured 0 or 100 percent.
inline constexpr char kNoPercentText[] = "-";

// A count or value in decimal ("%lu").
std::string UnsignedText(std::uint64_t value);

// "%02d.%02d.%04d %02d:%02d:%02d %03d" (day, month, year, hour, minute, second,
// millisecond) of lastSeenMs split by unsigned division into seconds and milliseconds.
// Empty when the time cannot be converted to local time.
std::string TimestampText(std::int64_t lastSeenMs);

// The bin's percentage with three decimals ("%0.3f"), or kNoPercentText for runCount 0.
std::string PercentText(std::uint64_t hitCount, std::uint64_t runCount);

// The start of a run: "%02d.%02d.%4d %02d:%02d:%02d.%04d" (the millisecond in four digits).
std::string StartTimeText(std::chrono::system_clock::time_point now);

}  // namespace lr51
