#include "cli/LogLine.h"

#include <charconv>
#include <cstdio>
#include <ctime>

#include "devicelib/MeasurementChannel.h"

namespace lr51::cli {
namespace {

void AppendNumber(std::string& out, std::uint64_t value) {
  char buffer[24];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, r.ptr);
}

// Exactly `digits` digits with leading zeros.
void AppendPadded(std::string& out, std::uint64_t value, int digits) {
  char buffer[24];
  for (int i = digits - 1; i >= 0; --i) {
    buffer[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(buffer, static_cast<std::size_t>(digits));
}

long long FloorDiv(long long a, long long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

void LogLineFormatter::Append(const Reading& reading, std::string& out) {
  const long long ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(reading.utc.time_since_epoch()).count();
  const long long second = FloorDiv(ms, 1000);
  if (!cached_ || second != cachedSecond_) {
    const std::time_t t = static_cast<std::time_t>(second);
    std::tm utc{};
    gmtime_r(&t, &utc);
    std::snprintf(secondText_, sizeof secondText_, "%04d-%02d-%02dT%02d:%02d:%02d",
                  utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                  utc.tm_sec);
    cachedSecond_ = second;
    cached_ = true;
  }
  out.append(secondText_);
  out += '.';
  AppendPadded(out, static_cast<std::uint64_t>(ms - second * 1000), 3);
  out += "Z,";
  const auto us =
      static_cast<std::uint64_t>(reading.elapsed.count() < 0 ? 0 : reading.elapsed.count());
  AppendNumber(out, us / 1'000'000);
  out += '.';
  AppendPadded(out, us % 1'000'000, 6);
  out += ',';
  AppendNumber(out, reading.index);
  out += ',';
  const int stage = AmplificationStage(reading.code);
  if (stage >= 0 && stage < kStageCount) AppendNumber(out, static_cast<std::uint64_t>(stage));
  out += ',';
  AppendNumber(out, reading.value);
  out += lineEnd_;
}

std::string LogHeader(LineEnd lineEnd) {
  return std::string("utc_time,elapsed_s,index,stage,value") += LineEndText(lineEnd);
}

std::string UtcTimeText(std::chrono::system_clock::time_point time) {
  LogLineFormatter formatter(LineEnd::kLf);
  Reading reading;
  reading.utc = time;
  std::string line;
  formatter.Append(reading, line);
  return line.substr(0, line.find(','));
}

}  // namespace lr51::cli
