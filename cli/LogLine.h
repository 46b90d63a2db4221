#pragma once
// The CSV that lr51 log writes: RFC 4180 fields in UTF-8, one header; a line feed after
// every line, or CR LF (--crlf).
//   utc_time                  ISO 8601 in UTC with milliseconds: 2025-03-07T13:05:09.042Z
//   elapsed_s                 seconds since the run's first reading (monotonic), 6 decimals
//   index                     0 for the first reading of the run
//   stage                     0..5 from the report's amplification code; empty for a code
//                             that names no stage
//   value                     the raw reading, 0..65535
// No field can hold a comma, a quote or a line break, so none is quoted.

#include <cstdint>
#include <string>

#include "cli/Acquisition.h"
#include "cli/LineEnd.h"

namespace lr51::cli {

std::string LogHeader(LineEnd lineEnd);

// Formats lines one after another; the date and time of day are worked out once a second.
class LogLineFormatter {
 public:
  explicit LogLineFormatter(LineEnd lineEnd) : lineEnd_(LineEndText(lineEnd)) {}
  void Append(const Reading& reading, std::string& out);

 private:
  std::string_view lineEnd_;
  long long cachedSecond_ = 0;
  bool cached_ = false;
  char secondText_[64] = {};  // "2025-03-07T13:05:09"
};

// "2025-03-07T13:05:09.042Z"
std::string UtcTimeText(std::chrono::system_clock::time_point time);

}  // namespace lr51::cli
