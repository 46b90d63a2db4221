#pragma once
// Results of the device library: a non-negative value is a byte count or an instrument
// count; these negative values name failures, and no others are produced.

namespace lr51 {

inline constexpr int kAnswerIncomplete = -1;  // ReadConfig: the answer was not 65 bytes
// The platform's write failed (or, for ReadConfig, was short).
inline constexpr int kWriteFailed = -2;
inline constexpr int kInvalidHandle = -3;    // invalid handle or no buffer
inline constexpr int kResultFailed = -5;     // the read ended but its result could not be fetched
inline constexpr int kWaitSetupFailed = -7;  // the wait for the read could not be set up
inline constexpr int kReadTimeout = -8;  // nothing arrived within 1000 ms; nothing left outstanding
inline constexpr int kEndOfFile = -9;    // the platform reported end of file
inline constexpr int kReadError = -11;   // any other read error

}  // namespace lr51
