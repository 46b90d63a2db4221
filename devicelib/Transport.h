#pragma once
// The two transport primitives every report rests on.

#include <chrono>
#include <cstdint>

#include "devicelib/HidPlatform.h"

namespace lr51 {

inline constexpr std::chrono::milliseconds kReadWait{1000};

// Reads one input report of at most `length` bytes into `buffer`: the byte count, or
// -3 (invalid handle or no buffer), -5, -7, -8 (nothing within 1000 ms), -9 or -11.
int ReadReport(const DeviceHandle& handle, std::uint8_t* buffer, std::uint8_t length);

// Reads and drops every input report already waiting on `handle`, without waiting for
// any further one; the number dropped.
int DropWaitingReports(const DeviceHandle& handle);

// Writes one output report of `length` bytes: the byte count, -3 or -2.
int WriteReport(const DeviceHandle& handle, const std::uint8_t* buffer, std::uint8_t length);

}  // namespace lr51
