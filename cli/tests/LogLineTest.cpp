// The lines of lr51 log, byte for byte.

#include <gtest/gtest.h>

#include "cli/LogLine.h"

namespace lr51::cli {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

Reading At(long long msSinceEpoch, long long elapsedUs, std::uint64_t index, std::uint8_t code,
           std::uint16_t value) {
  Reading r;
  r.utc = system_clock::time_point(milliseconds(msSinceEpoch));
  r.elapsed = std::chrono::microseconds(elapsedUs);
  r.index = index;
  r.code = code;
  r.value = value;
  return r;
}

TEST(LogLine, UtcMillisecondsElapsedIndexStageAndValue) {
  LogLineFormatter f(LineEnd::kLf);
  std::string out;
  // 2024-03-05 07:08:09.012 UTC; the local time zone (Europe/Berlin in tests) plays no part.
  f.Append(At(1709622489012, 0, 0, 0x04, 20), out);
  f.Append(At(1709622489999, 987654, 1, 0x80, 65535), out);
  f.Append(At(1709622490000, 1234567890, 2, 0x00, 0), out);  // next second; no stage
  f.Append(At(1709622490001, 1234567891, 3, 0x0C, 1), out);  // two bits: no stage
  EXPECT_EQ(out,
            "2024-03-05T07:08:09.012Z,0.000000,0,0,20\n"
            "2024-03-05T07:08:09.999Z,0.987654,1,5,65535\n"
            "2024-03-05T07:08:10.000Z,1234.567890,2,,0\n"
            "2024-03-05T07:08:10.001Z,1234.567891,3,,1\n");
  EXPECT_EQ(LogHeader(LineEnd::kLf), "utc_time,elapsed_s,index,stage,value\n");
  LogLineFormatter crlf(LineEnd::kCrLf);
  out.clear();
  crlf.Append(At(1709622489012, 0, 0, 0x04, 20), out);
  EXPECT_EQ(out, "2024-03-05T07:08:09.012Z,0.000000,0,0,20\r\n");
  EXPECT_EQ(LogHeader(LineEnd::kCrLf), "utc_time,elapsed_s,index,stage,value\r\n");
}

TEST(LogLine, MidnightAndNewYearInUtc) {
  EXPECT_EQ(UtcTimeText(system_clock::time_point(milliseconds(1735689599999))),
            "2024-12-31T23:59:59.999Z");
  EXPECT_EQ(UtcTimeText(system_clock::time_point(milliseconds(1735689600000))),
            "2025-01-01T00:00:00.000Z");
}

}  // namespace
}  // namespace lr51::cli
