#include "Tallyscribe/LoggerShared.h"

namespace lr51 {

LoggerShared::~LoggerShared() { StopAndJoinThreads(); }

void LoggerShared::StopAndJoinThreads() {
  if (!dataThread.joinable()) return;
  SetMarks(dataFlags, kStopRequested);
  SetMarks(timeFlags, kStopRequested);
  dataThread.join();
}

}  // namespace lr51
