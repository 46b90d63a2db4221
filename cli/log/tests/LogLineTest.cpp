// The lines of lr51 log, byte for byte: a row per reading, and a row per interval.

#include <gtest/gtest.h>

#include "cli/log/IntervalRows.h"
#include "cli/log/LogLine.h"

namespace lr51::cli {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::system_clock;

Reading At(long long msSinceEpoch, long long elapsedUs, std::uint64_t index, std::uint8_t code,
           std::uint16_t value, long long gapUs = 0) {
  Reading r;
  r.utc = system_clock::time_point(milliseconds(msSinceEpoch));
  r.elapsed = microseconds(elapsedUs);
  r.index = index;
  r.code = code;
  r.value = value;
  r.gap = microseconds(gapUs);
  return r;
}

LogFormat Plain(LineEnd lineEnd = LineEnd::kLf) {
  LogFormat format;
  format.lineEnd = lineEnd;
  return format;
}

// Every column an option adds: a dark record of 12.5 counts at stage 0 and 100.25 at
// stage 5, the instrument's own stage table, the gaps.
LogFormat Everything() {
  LogFormat format;
  DarkRecord dark;
  dark.stages[0].mean = 12.5;
  dark.stages[5].mean = 100.25;
  dark.name = "dark-0001A2B3-20240305T070000Z.json";
  format.dark = dark;
  format.levels = StageExponents{3, 4, 5, 6, 7, 8};
  format.gaps = true;
  return format;
}

TEST(LogLine, UtcMillisecondsElapsedIndexStageValueAndSaturation) {
  LogLineFormatter f(Plain());
  std::string out;
  // 2024-03-05 07:08:09.012 UTC; the local time zone (Europe/Berlin in tests) plays no part.
  f.Append(At(1709622489012, 0, 0, 0x04, 20), out);
  f.Append(At(1709622489999, 987654, 1, 0x80, 65535), out);
  f.Append(At(1709622490000, 1234567890, 2, 0x00, 0), out);  // next second; no stage
  f.Append(At(1709622490001, 1234567891, 3, 0x0C, 1), out);  // two bits: no stage
  f.Append(At(1709622490002, 1234567892, 4, 0x80, 65534), out);
  EXPECT_EQ(out,
            "2024-03-05T07:08:09.012Z,0.000000,0,0,20,0\n"
            "2024-03-05T07:08:09.999Z,0.987654,1,5,65535,1\n"
            "2024-03-05T07:08:10.000Z,1234.567890,2,,0,0\n"
            "2024-03-05T07:08:10.001Z,1234.567891,3,,1,0\n"
            "2024-03-05T07:08:10.002Z,1234.567892,4,5,65534,0\n");
  EXPECT_EQ(LogHeader(Plain()), "utc_time,elapsed_s,index,stage,value,saturated\n");
  LogLineFormatter crlf(Plain(LineEnd::kCrLf));
  out.clear();
  crlf.Append(At(1709622489012, 0, 0, 0x04, 20), out);
  EXPECT_EQ(out, "2024-03-05T07:08:09.012Z,0.000000,0,0,20,0\r\n");
  EXPECT_EQ(LogHeader(Plain(LineEnd::kCrLf)), "utc_time,elapsed_s,index,stage,value,saturated\r\n");
}

TEST(LogLine, TheColumnsOfDarkAutoRangeAndReconnectInTheirOrder) {
  LogLineFormatter f(Everything());
  std::string out;
  f.Append(At(1709622489012, 0, 0, 0x04, 20), out);
  f.Append(At(1709622489013, 1000, 1, 0x80, 65535), out);
  f.Append(At(1709622499013, 10001000, 2, 0x80, 300, 9876543), out);  // back after a gap
  f.Append(At(1709622499014, 10002000, 3, 0x00, 7), out);             // no stage
  f.Append(At(1709622499015, 10003000, 4, 0x04, 10), out);            // below the dark
  EXPECT_EQ(LogHeader(Everything()),
            "utc_time,elapsed_s,index,stage,value,saturated,corrected,level,gap_s,dark_record\n");
  EXPECT_EQ(out,
            "2024-03-05T07:08:09.012Z,0.000000,0,0,20,0,7.500,0.0075,,"
            "dark-0001A2B3-20240305T070000Z.json\n"
            "2024-03-05T07:08:09.013Z,0.001000,1,5,65535,1,65434.750,0.000654347,,\n"
            "2024-03-05T07:08:19.013Z,10.001000,2,5,300,0,199.750,1.9975e-06,9.876543,\n"
            "2024-03-05T07:08:19.014Z,10.002000,3,,7,0,,,,\n"
            "2024-03-05T07:08:19.015Z,10.003000,4,0,10,0,-2.500,-0.0025,,\n");
}

TEST(LogLine, MidnightAndNewYearInUtc) {
  EXPECT_EQ(UtcTimeText(system_clock::time_point(milliseconds(1735689599999))),
            "2024-12-31T23:59:59.999Z");
  EXPECT_EQ(UtcTimeText(system_clock::time_point(milliseconds(1735689600000))),
            "2025-01-01T00:00:00.000Z");
}

// Rows of intervals of one second: every reading counts in its interval's row of its
// stage; an interval without readings has none; the gap, the record and the reports lost
// in the interval on their rows (the platform that cannot know what was lost: empty).
TEST(IntervalRows, EveryReadingCountsInTheRowOfItsIntervalAndStage) {
  struct Case {
    const char* name;
    LogFormat format;
    bool dropsKnown;
    std::string header;
    std::string rows;
  };
  const Case cases[] = {
      {"plain", Plain(), false,
       "utc_time,elapsed_s,stage,count,min,max,mean,stddev,saturated,dropped\n",
       "2024-03-05T07:08:09.012Z,0.000000,0,3,20,24,22.000,2.000,0,\n"
       "2024-03-05T07:08:10.012Z,1.000000,0,1,65535,65535,65535.000,,1,\n"
       "2024-03-05T07:08:10.012Z,1.000000,1,2,200,65535,32867.500,46198.822,1,\n"
       "2024-03-05T07:08:10.012Z,1.000000,,1,9,9,9.000,,0,\n"
       "2024-03-05T07:08:13.012Z,4.000000,1,1,210,210,210.000,,0,\n"},
      {"everything", Everything(), true,
       "utc_time,elapsed_s,stage,count,min,max,mean,stddev,saturated,level,gap_s,dark_record,"
       "dropped\n",
       "2024-03-05T07:08:09.012Z,0.000000,0,3,7.500,11.500,9.500,2.000,0,0.0095,,"
       "dark-0001A2B3-20240305T070000Z.json,1\n"
       "2024-03-05T07:08:10.012Z,1.000000,0,1,65522.500,65522.500,65522.500,,1,65.5225,,,3\n"
       "2024-03-05T07:08:10.012Z,1.000000,1,2,200.000,65535.000,32867.500,46198.822,1,"
       "3.28675,,,\n"
       "2024-03-05T07:08:10.012Z,1.000000,,1,9,9,9.000,,0,,,,\n"
       "2024-03-05T07:08:13.012Z,4.000000,1,1,210.000,210.000,210.000,,0,0.021,2.500000,,2\n"},
  };
  // Reports lost since the run began, as known at each reading: 1 in the first interval,
  // 3 in the second, 2 in the last.
  const std::uint64_t lost[] = {0, 0, 1, 2, 4, 4, 4, 6};
  for (const Case& c : cases) {
    IntervalRows rows(std::chrono::seconds(1), c.format);
    std::string out;
    const auto add = [&](Reading r) {
      if (c.dropsKnown) r.dropped = lost[r.index];
      rows.Add(r, out);
    };
    add(At(1709622489012, 0, 0, 0x04, 20));
    add(At(1709622489512, 500000, 1, 0x04, 22));
    add(At(1709622490011, 999999, 2, 0x04, 24));
    EXPECT_EQ(out, "") << c.name << ": the interval is still open";
    EXPECT_EQ(rows.ReadingsOut(), 0u);
    add(At(1709622490012, 1000000, 3, 0x08, 200));  // stage 1, next interval
    EXPECT_EQ(rows.ReadingsOut(), 3u);
    add(At(1709622490100, 1088000, 4, 0x04, 65535));
    add(At(1709622490200, 1188000, 5, 0x08, 65535));
    add(At(1709622490300, 1288000, 6, 0x00, 9));
    // The instrument away from 1.3 s to 4.5 s: no rows for the intervals between.
    add(At(1709622493512, 4500000, 7, 0x08, 210, 2500000));
    rows.Finish(out);
    EXPECT_EQ(rows.ReadingsOut(), 8u);
    EXPECT_EQ(IntervalRows::Header(c.format), c.header) << c.name;
    EXPECT_EQ(out, c.rows) << c.name;
  }
}

}  // namespace
}  // namespace lr51::cli
