#pragma once
// The CSV of lr51 log --every T: a row per stage seen in each interval of T, the intervals
// counted from the run's first reading, in place of a row per reading. Every reading
// counts in the row of its interval and stage:
//   utc_time     when the interval began, UTC: the run's first reading's time plus the
//                intervals before it
//   elapsed_s    when the interval began, in seconds since the run's first reading
//   stage        0..5; empty for readings whose code names no stage
//   count        the interval's readings at the stage
//   min,max,mean,stddev
//                their figures (with --dark, of the readings less the dark reading, and
//                min and max with three decimals); stddev empty for a single reading
//   saturated    how many of them were at the top of the range (65535)
// and where asked for, as in a row per reading:
//   level        --auto-range: the mean divided by the factor of the stage
//   gap_s        --reconnect: on the first row of an interval in which the instrument
//                came back, the seconds it was away
//   dark_record  --dark: the name of the dark record subtracted, on the first row only
// and last, always:
//   dropped      on the first row of an interval, the reports lost on their way to lr51
//                in it (its queue full); empty where the platform cannot know (hidraw)
// An interval without readings (the instrument away) has no row.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "cli/log/LogFormat.h"
#include "cli/run/Acquisition.h"
#include "cli/shared/CsvFields.h"
#include "cli/shared/StageStats.h"

namespace lr51::cli {

class IntervalRows {
 public:
  IntervalRows(std::chrono::microseconds every, const LogFormat& format)
      : every_(every), format_(format), lineEnd_(LineEndText(format.lineEnd)) {}

  static std::string Header(const LogFormat& format);

  // Takes a reading; the rows of the interval it closes, if any, are appended to `out`.
  void Add(const Reading& reading, std::string& out);
  // Appends the rows of the interval still open.
  void Finish(std::string& out);
  // The readings counted in the rows appended so far.
  std::uint64_t ReadingsOut() const { return readingsOut_; }

 private:
  void AppendRow(const std::string& stage, int stageNumber, const RunningStats& s,
                 std::string& out);

  const std::chrono::microseconds every_;
  const LogFormat format_;
  const std::string_view lineEnd_;
  UtcTimeFormatter utc_;
  std::chrono::system_clock::time_point firstUtc_{};
  std::int64_t interval_ = -1;  // the open interval's number, -1 before the first reading
  StageStats stats_;
  std::chrono::microseconds gap_{0};      // of the instrument's returns within the interval
  std::optional<std::uint64_t> dropped_;  // since the run began, at the last reading
  std::optional<std::uint64_t> droppedBefore_{0};  // ... at the end of the interval before
  bool firstRow_ = true;
  bool rowOfInterval_ = false;  // the open interval's first row is out
  std::uint64_t readingsOut_ = 0;
  std::uint64_t readingsIn_ = 0;  // of the open interval
};

}  // namespace lr51::cli
