#include "Tallyscribe/PrepareLogFile.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Tallyscribe/LogFileNames.h"

namespace lr51 {

namespace {

// True for files and folders alike, as the system's path test is, and for a link whatever
// it leads to: a link is never followed, since in a folder others may write to it can
// have been planted under the name the user is about to choose.
bool PathExists(const QString& path) {
  std::error_code error;
  return std::filesystem::exists(
      std::filesystem::symlink_status(QFile::encodeName(path).toStdString(), error));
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
  constexpr char kExists[] = "The specified file already exists. Please change the file name.";
  if (PathExists(path)) return Refused(kFileError, kExists);

  logFile.fileName = path;
  // The previous run's file (left open after a failed thread start) is never written on.
  if (logFile.IsOpen()) logFile.Close();
  // Made new, never an existing file nor through a link: what appeared at the name since
  // the check is refused as the check refuses it.
  if (logFile.Open(LineFileOpen::kNewFile) != 1) {
    return Refused(kFileError,
                   logFile.OpenError() == EEXIST ? kExists : "An unknown file error occurred.");
  }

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
