#pragma once
// The line of the log: the time stamp of a reading and the line written for it.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

namespace lr51 {

// Local time of day of `when` as "HH:MM:SS.mmm": the whole seconds since 1970 turned
// into local time, the milliseconds from the same reading of the clock.
std::string TimeStamp(std::chrono::system_clock::time_point when);

// One reading's line without its line end: the time stamp, ";" and the raw value as an
// unsigned decimal number, e.g. "14:05:09.042;1234".
std::string LogLine(std::chrono::system_clock::time_point when, std::uint16_t reading);

// `seconds` since 1970 as local time, in the time zone TZ names now. localtime_r does not
// promise to look at TZ itself; tzset makes a change of it count.
bool LocalTime(std::time_t seconds, std::tm& out);

}  // namespace lr51
