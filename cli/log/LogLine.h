#pragma once
// The CSV that lr51 log writes, a row per reading: RFC 4180 fields in UTF-8, one header;
// a line feed after every line, or CR LF (--crlf).
//   utc_time     ISO 8601 in UTC with milliseconds: 2025-03-07T13:05:09.042Z
//   elapsed_s    seconds since the run's first reading (monotonic), 6 decimals
//   index        0 for the first reading of the run
//   stage        0..5 from the report's amplification code; empty for a code that names
//                no stage
//   value        the raw reading, 0..65535
//   saturated    1 for a reading at the top of the range (65535), else 0
// and where the run was asked for them, in this order:
//   corrected    --dark: the value less the dark reading of its stage, 3 decimals
//   level        --auto-range: the value (corrected, with --dark) divided by the factor of
//                its stage, 6 significant digits: a relative level, not a unit
//   gap_s        --reconnect: on the first reading after the instrument came back, the
//                seconds it was away (6 decimals); empty on every other row
//   dark_record  --dark: the name of the dark record subtracted, on the first row only
// Fields the reading has no value for (no stage) are empty. No field can hold a comma, a
// quote or a line break, so none is quoted.

#include <cstdint>
#include <string>

#include "cli/log/LogFormat.h"
#include "cli/run/Acquisition.h"
#include "cli/shared/CsvFields.h"

namespace lr51::cli {

std::string LogHeader(const LogFormat& format);

// Formats lines one after another.
class LogLineFormatter {
 public:
  explicit LogLineFormatter(const LogFormat& format)
      : format_(format), lineEnd_(LineEndText(format.lineEnd)) {}
  void Append(const Reading& reading, std::string& out);

 private:
  const LogFormat format_;
  std::string_view lineEnd_;
  UtcTimeFormatter utc_;
};

// "2025-03-07T13:05:09.042Z"
std::string UtcTimeText(std::chrono::system_clock::time_point time);

}  // namespace lr51::cli
