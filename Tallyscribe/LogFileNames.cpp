#include "Tallyscribe/LogFileNames.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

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
  std::tm local{};
  char clock[16] = "00:00:00";
  if (LocalTime(static_cast<std::time_t>(wholeSeconds.count()), local)) {
    std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
  }
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%s.%03d", clock, millis);
  return stamp;
}

std::string LogLine(std::chrono::system_clock::time_point when, std::uint16_t reading) {
  char value[8];
  std::snprintf(value, sizeof value, ";%u", static_cast<unsigned>(reading));
  return TimeStamp(when) + value;
}

QString MakeDateFileName(std::chrono::system_clock::time_point now) {
  const auto seconds = std::chrono::system_clock::to_time_t(
      std::chrono::floor<std::chrono::seconds>(now));
  std::tm local{};
  char date[128] = "";
  if (!LocalTime(seconds, local) || std::strftime(date, sizeof date, "%Y-%m-%d_%H-%M-%S", &local) == 0) {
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
