#include "Tallyscribe/LogFileNames.h"

#include <ctime>
#include <filesystem>

#include "Tallyscribe/LogLine.h"

namespace lr51 {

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
