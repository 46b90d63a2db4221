#pragma once
// The names of the log: the date stamp offered as a file name and the full path of the
// log file.

#include <QString>
#include <chrono>

namespace lr51 {

inline constexpr char16_t kLogExtension[] = u".csv";

// "%Y-%m-%d_%H-%M-%S" of the local time `now`, followed by ".csv".
QString MakeDateFileName(std::chrono::system_clock::time_point now);

// The folder, the platform's separator and the name, with ".csv" appended to a name that
// has no "." anywhere. The separator is always put in, also after one the folder ends
// with; the file system reads the two as one.
QString BuildLogPath(const QString& folder, const QString& name);

}  // namespace lr51
