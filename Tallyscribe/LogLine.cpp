#include "Tallyscribe/LogLine.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace lr51 {

bool LocalTime(std::time_t seconds, std::tm& out) {
  tzset();
  return localtime_r(&seconds, &out) != nullptr;
}

std::string TimeStamp(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto sinceEpoch = floor<milliseconds>(when.time_since_epoch());
  const auto wholeSeconds = floor<seconds>(sinceEpoch);
  const auto millis = static_cast<int>((sinceEpoch - wholeSeconds).count());
  // The time of day changes once a second, and a log takes thousands of stamps a second:
  // the conversion to local time (which looks at the time zone file) is made once per
  // second and thread, never per reading.
  thread_local std::int64_t cachedSecond = std::numeric_limits<std::int64_t>::min();
  thread_local char clock[16] = "00:00:00";
  if (wholeSeconds.count() != cachedSecond) {
    std::tm local{};
    if (LocalTime(static_cast<std::time_t>(wholeSeconds.count()), local) &&
        std::strftime(clock, sizeof clock, "%H:%M:%S", &local) != 0) {
      cachedSecond = wholeSeconds.count();
    } else {
      std::strcpy(clock, "00:00:00");
    }
  }
  std::string stamp(clock);
  stamp += '.';
  stamp += static_cast<char>('0' + millis / 100);
  stamp += static_cast<char>('0' + millis / 10 % 10);
  stamp += static_cast<char>('0' + millis % 10);
  return stamp;
}

std::string LogLine(std::chrono::system_clock::time_point when, std::uint16_t reading) {
  std::string line = TimeStamp(when);
  char value[8];
  const auto end = std::to_chars(value, value + sizeof value, reading).ptr;
  line += ';';
  line.append(value, end);
  return line;
}

}  // namespace lr51
