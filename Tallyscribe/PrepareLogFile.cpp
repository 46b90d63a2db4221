#include "Tallyscribe/PrepareLogFile.h"

#include <QFile>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Tallyscribe/LogFileNames.h"

namespace lr51 {

namespace {

// True for files and folders alike, as the system's path test is.
bool PathExists(const QString& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path(QFile::encodeName(path).toStdString()),
                                 error);
}

PrepareResult Refused(const char* caption, const char* text) {
  return {false, QString::fromLatin1(caption), QString::fromLatin1(text)};
}

constexpr char kInputError[] = "Input error";
constexpr char kFileError[] = "File error";

}  // namespace

PrepareResult PrepareLogFile(CLineFile& logFile, const QString& folder, const QString& name,
                             int stage) {
  if (folder.isEmpty()) return Refused(kInputError, "No storage location was specified.");
  if (!PathExists(folder)) {
    return Refused(kInputError, "The specified storage path does not exist.");
  }
  if (name.isEmpty()) return Refused(kInputError, "No file name was specified.");
  const QString path = BuildLogPath(folder, name);
  if (PathExists(path)) {
    return Refused(kFileError, "The specified file already exists. Please change the file name.");
  }

  logFile.fileName = path;
  // The previous run's file (left open after a failed thread start) is never written on.
  if (logFile.IsOpen()) logFile.Close();
  if (logFile.Open() != 1) return Refused(kFileError, "An unknown file error occurred.");

  char first[16];
  std::snprintf(first, sizeof first, "%d", stage);
  if (!logFile.WriteLine(QString::fromLatin1(first))) {
    // A medium that refuses even the stage line would give a log without it; the empty
    // file made a moment ago goes again, so the same name can be used once there is room.
    logFile.Close();
    QFile::remove(path);
    return Refused(kFileError, "An unknown file error occurred.");
  }
  return {true, {}, {}};
}

}  // namespace lr51
