#pragma once
// The priority of a thread that reads an instrument's reports. The operating system holds
// only 63 reports for a reader that falls behind (8 ms at 8000 reports a second), so on
// busy cores a reading thread of normal priority loses readings whenever the scheduler
// leaves it waiting longer than that. Asked for as Linux audio programs ask for theirs.

#include <string>

namespace lr51 {

// Raises the calling thread's priority where the system allows it: real-time (SCHED_RR,
// priority kReadingRealtimePriority) through rtkit on the system bus, else a lower nice
// value (kReadingNice; allowed with CAP_SYS_NICE or a nice limit of the user's). Nothing is
// required: a thread that gets neither reads as before. One line for the debug output
// that says what it got.
std::string RaiseReadingPriority();

inline constexpr int kReadingRealtimePriority = 10;
inline constexpr int kReadingNice = -10;

}  // namespace lr51
