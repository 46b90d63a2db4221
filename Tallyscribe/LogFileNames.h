#pragma once
// Names and lines of the log: the time stamp of a reading, the line written for it, the
// date stamp offered as a file name and the full path of the log file.

#include <QString>
#include <chrono>
#include <cstdint>
#include <string>

namespace lr51 {

inline constexpr char16_t kLogExtension[] = u".csv";

// Local time of day of `when` as "HH:MM:SS.mmm": the whole seconds since 1970 turned
// into local time, the milliseconds from the same reading of the clock.
std::string TimeStamp(std::chrono::system_clock::time_point when);

// One reading's line without its line end: the time stamp, ";" and the raw value as an
// unsigned decimal number, e.g. "14:05:09.042;1234".
std::string LogLine(std::chrono::system_clock::time_point when, std::uint16_t reading);

// "%Y-%m-%d_%H-%M-%S" of the local time `now`, followed by ".csv".
QString MakeDateFileName(std::chrono::system_clock::time_point now);

// The folder, the platform's separator and the name, with ".csv" appended to a name that
// has no "." anywhere. The separator is always put in, also after one the folder ends
// with; the file system reads the two as one.
QString BuildLogPath(const QString& folder, const QString& name);

}  // namespace lr51
