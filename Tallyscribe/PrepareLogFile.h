#pragma once
// The checks made before a run may start, and the opening of its new log file.

#include <QString>

#include "shell/CLineFile.h"

namespace lr51 {

struct PrepareResult {
  bool ok = false;
  QString caption;  // of the error box when refused
  QString text;
};

// In this order, stopping at the first failure: a folder is given, it exists, a name is
// given, the file does not exist yet; then the file is opened (a file still open in
// `logFile` is closed first) and the stage is written as its first line. Nothing is
// created or changed on disk when a check refuses.
PrepareResult PrepareLogFile(CLineFile& logFile, const QString& folder, const QString& name,
                             int stage);

}  // namespace lr51
