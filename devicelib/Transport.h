#pragma once
// The two transport primitives every report rests on.

#include <chrono>
#include <cstdint>

#include "devicelib/HidPlatform.h"
#include "devicelib/ResultCodes.h"

namespace lr51 {

inline constexpr std::chrono::milliseconds kReadWait{1000};

// Reads one input report of at most `length` bytes into `buffer`: the byte count, or
// kInvalidHandle, kResultFailed, kWaitSetupFailed, kReadTimeout (nothing within kReadWait),
// kEndOfFile or kReadError.
int ReadReport(const DeviceHandle& handle, std::uint8_t* buffer, std::uint8_t length);

// Reads and drops every input report already waiting on `handle`, without waiting for
// any further one; the number dropped.
int DropWaitingReports(const DeviceHandle& handle);

// Writes one output report of `length` bytes: the byte count, kInvalidHandle or
// kWriteFailed.
int WriteReport(const DeviceHandle& handle, const std::uint8_t* buffer, std::uint8_t length);

}  // namespace lr51
