#include "Tallyscribe/LogFileNames.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>

namespace lr51 {

namespace {

// localtime_r does not promise to look at TZ itself; tzset makes a change of it count.
bool LocalTime(std::time_t seconds, std::tm& out) {
  tzset();
  return localtime_r(&seconds, &out) != nullptr;
}

}  // namespace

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

QString MakeDateFileName(std::chrono::system_clock::time_point now) {
  const auto seconds =
      std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(now));
  std::tm local{};
  char date[128] = "";
  if (!LocalTime(seconds, local) ||
      std::strftime(date, sizeof date, "%Y-%m-%d_%H-%M-%S", &local) == 0) {
    date[0] = '\0';
  }
  return QString::fromLatin1(date) + QString::fromUtf16(kLogExtension);
}

QString BuildLogPath(const QString& folder, const QString& name) {
  QString fileName = name;
  if (!fileName.contains(u'.')) fileName += QString::fromUtf16(kLogExtension);
  return folder + QChar::fromLatin1(std::filesystem::path::preferred_separator) + fileName;
}

}  // namespace lr51
