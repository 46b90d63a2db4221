#pragma once
// What the dialog shares with DataThread and TimeThread during a run: the two mark
// bytes, the runtime, the reading count and the log file, plus the two questions the
// threads ask of the window. CTallyscribeDlg is one; a test or benchmark may be another.

#include <atomic>
#include <cstdint>
#include <thread>

#include "devicelib/RunEnd.h"
#include "shell/CLineFile.h"
#include "shell/RunMarks.h"
#include "shell/ToolContext.h"

class QWidget;

namespace lr51 {

class LoggerShared {
 public:
  explicit LoggerShared(ToolContext& context) : context(context) {}
  LoggerShared(const LoggerShared&) = delete;
  LoggerShared& operator=(const LoggerShared&) = delete;
  // Last line of defence for owners that did not end their run: asks both threads to
  // stop and waits for them. A window must do this itself before its controls go,
  // because DataThread may be waiting for an answer from it.
  virtual ~LoggerShared();

  // The window that owns the threads' message boxes.
  virtual QWidget* Owner() = 0;
  // The current selection of the amplification box, asked from DataThread and answered
  // on the window's thread; -1 when nothing is selected.
  virtual int AmplificationSelection() = 0;

  // Whether a DataThread exists that has not yet been joined.
  bool DataThreadAlive() const { return dataThread.joinable(); }
  // Asks both threads to end, then waits for DataThread (which waits for TimeThread).
  void StopAndJoinThreads();

  ToolContext& context;

  MarkByte dataFlags{0};
  MarkByte timeFlags{0};
  // Written by the window at any time, read once by each thread at its start.
  std::atomic<std::int32_t> runtimeSeconds{0};
  // Lines that reached the file; written by DataThread only.
  std::atomic<std::uint64_t> readingCount{0};
  // Opened and closed by the window, written by DataThread between the two.
  CLineFile logFile;

  // How DataThread's run ended: stopped (by Stop, a close or TimeThread), gone (the
  // instrument went away during it) or failed (no instrument was found). Written by the
  // thread itself; read only after it has been joined.
  RunEnd dataEnd = RunEnd::kStopped;

  // Declared last so that they go first: no thread outlives what it uses.
  std::thread timeThread;  // started and joined by DataThread
  std::thread dataThread;  // started by StartThread_Data, joined by the window
};

}  // namespace lr51
