#include "Tallyscribe/LoggerThreads.h"

#include <QString>
#include <QStringView>
#include <algorithm>
#include <string>
#include <system_error>

#include "Tallyscribe/LogLine.h"
#include "devicelib/DeviceTable.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/ReadingStep.h"
#include "devicelib/SettlingReads.h"
#include "shell/Report.h"

namespace lr51 {

namespace {

void Report(LoggerShared* shared, const char* caption, const char* text) {
  ReportMessage(shared->context, shared->Owner(), QString::fromLatin1(text),
                QString::fromLatin1(caption), false);
}

// Starts `body` on `worker` and reports it as the thread named `name`. A thread object
// that still holds a thread is refused like a failed start: a second worker must never
// take the place of one that may still be running.
template <typename Body>
void StartNamedThread(LoggerShared* shared, std::thread& worker, const char* name, Body body) {
  bool started = false;
  if (!worker.joinable()) {
    try {
      worker = std::thread(std::move(body));
      started = true;
    } catch (const std::system_error&) {
      started = false;
    }
  }
  const QString thread = QStringLiteral("Thread: '") + QString::fromLatin1(name) + u'\'';
  if (started) {
    ReportMessage(shared->context, shared->Owner(), thread + QStringLiteral(" gestartet"),
                  QStringLiteral("Success"), false);
  } else {
    ReportMessage(shared->context, shared->Owner(),
                  thread + QStringLiteral(" konnte nicht gestartet werden"),
                  QStringLiteral("Fehler"), true);
  }
}

// DataThread's exit code for how its run ended.
int ExitCode(RunEnd end) {
  switch (end) {
    case RunEnd::kStopped:
      break;
    case RunEnd::kGone:
      return kExitInstrumentGone;
    case RunEnd::kFailed:
      return kExitNoInstrument;
  }
  return kExitNormal;
}

}  // namespace

void StartThread_Data(LoggerShared* shared) {
  if (shared == nullptr) return;
  StartNamedThread(shared, shared->dataThread, "StartThread_Data",
                   [shared] { DataThread(shared); });
}

void StartThread_Time(LoggerShared* shared) {
  if (shared == nullptr) return;
  StartNamedThread(shared, shared->timeThread, "StartThread_Time",
                   [shared] { TimeThread(shared); });
}

int DataThread(LoggerShared* shared) {
  if (shared == nullptr) return kExitNoDialog;
  Report(shared, "SUCCESS", "DATA-Thread started!");
  // Asked for, never required: refused, the thread reads as before (a debugger line).
  Report(shared, "Priority", shared->context.hid.RaiseReadingPriority().c_str());
  SetMarks(shared->dataFlags, kRunning);

  DeviceTable table;
  if (FindDevices(shared->context.hid, table) <= 0) {
    Report(shared, "ERROR", "DATA-Thread: No LR51!");
    SetMarks(shared->dataFlags, kStopRequested);
    SetMarks(shared->timeFlags, kStopRequested);
    CloseDevices(table);
    shared->dataEnd = RunEnd::kFailed;
    SetMarks(shared->dataFlags, kEnded);
    return ExitCode(RunEnd::kFailed);
  }

  // A missing selection (-1) is no stage: the instrument keeps the one it has.
  const int stage = shared->AmplificationSelection();
  const DeviceHandle& measurement = table.entries[0].measurementHandle;
  if (stage >= 0 && stage < kStageCount && measurement) SetAmplification(measurement, stage);

  // The first reports after a stage change still settle; they are read and dropped. A
  // stop request ends them (an instrument that is found but silent would otherwise hold
  // Stop for 200 read bounds), and so does an instrument that is gone. A silent read is
  // one of them, as the log takes it for a reading of 0.
  RunEnd end = RunEnd::kStopped;
  const SettleEnd settled = SettleReadsCountingSilence(
      table, kWarmUpReports, [shared] { return HasMarks(shared->dataFlags, kStopRequested); });
  if (settled == SettleEnd::kGone) {
    end = RunEnd::kGone;
    SetMarks(shared->timeFlags, kStopRequested);
  }

  // The runtime counts from here, not from the press of Run.
  const bool logging = settled == SettleEnd::kDone;
  if (logging && shared->runtimeSeconds.load(std::memory_order_relaxed) > 0)
    StartThread_Time(shared);

  // Each line is written here, as its reading arrives: one system write of about a
  // microsecond and nothing kept back, so a crash loses at most the line being written.
  // The sync to the medium, which can take longer than the instrument's queue lasts,
  // happens on the file's own thread and never holds up this one.
  std::u16string line;
  while (logging && !HasMarks(shared->dataFlags, kStopRequested)) {
    // A failed or short read, and a silent instrument, give the value 0: logged as a
    // reading of 0.
    const ReadingStep step = TakeReading(table);
    const std::string text = LogLine(shared->context.clock.Now(), step.value);
    line.assign(text.begin(), text.end());  // 8-bit text: one UTF-16 unit per character
    // A line the system refuses is counted by the file; the run goes on.
    if (shared->logFile.WriteLine(QStringView(line.data(), static_cast<qsizetype>(line.size())))) {
      shared->readingCount.fetch_add(1, std::memory_order_relaxed);
    }
    // An instrument that is gone (unplugged) answers every read at once with end of
    // file: its first failed read is logged like any other, then the run ends, rather
    // than filling the disk with zeros as fast as it can write them until Stop.
    if (step.outcome == ReadOutcome::kGone) {
      end = RunEnd::kGone;
      SetMarks(shared->timeFlags, kStopRequested);
      break;
    }
  }

  CloseDevices(table);
  // TimeThread has been asked to stop by whoever ended this run (or has itself asked
  // for the end); asked once more, it leaves at its next check, and it is awaited here
  // so that it never outlives the run it times.
  if (shared->timeThread.joinable()) {
    SetMarks(shared->timeFlags, kStopRequested);
    shared->timeThread.join();
  }
  shared->dataEnd = end;
  ClearMarks(shared->dataFlags, kRunning);
  SetMarks(shared->dataFlags, kEnded);
  Report(shared, "SUCCESS", "DATA-Thread end!");
  return ExitCode(end);
}

int TimeThread(LoggerShared* shared) {
  using namespace std::chrono;
  if (shared == nullptr) return kExitNoDialog;
  Report(shared, "SUCCESS", "TIME-Thread started!");
  const Clock& clock = shared->context.clock;
  const steady_clock::time_point start = clock.SteadyNow();
  // Read once: a change of the runtime field does not reach a running thread. Taken
  // before the running mark, so that a thread seen running has its runtime for good.
  const duration<double> runtime(
      static_cast<double>(shared->runtimeSeconds.load(std::memory_order_relaxed)));
  SetMarks(shared->timeFlags, kRunning);

  // Sleeping most of the runtime keeps the processor free; the last stretch is polled
  // so that the run still ends within a fraction of a millisecond of its runtime.
  while (!HasMarks(shared->timeFlags, kStopRequested)) {
    const duration<double> left = runtime - (clock.SteadyNow() - start);
    if (left <= duration<double>::zero()) {
      SetMarks(shared->dataFlags, kStopRequested);
      break;
    }
    if (left > kTimePollWindow) {
      std::this_thread::sleep_for(std::min<nanoseconds>(
          duration_cast<nanoseconds>(left - kTimePollWindow), kTimeSleepSlice));
    }
  }

  ClearMarks(shared->timeFlags, kRunning);
  SetMarks(shared->timeFlags, kEnded);
  Report(shared, "SUCCESS", "TIME-Thread end!");
  return kExitNormal;
}

}  // namespace lr51
