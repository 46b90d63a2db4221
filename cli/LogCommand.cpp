#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "cli/Acquisition.h"
#include "cli/Commands.h"
#include "cli/InstrumentSelect.h"
#include "cli/LogLine.h"
#include "cli/OutputFile.h"
#include "cli/RunMessages.h"

namespace lr51::cli {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The reading loop hands its readings to a writer thread: the operating system keeps only
// 63 reports for a reader that falls behind (8 ms at 8000 reports per second), so the loop
// must never wait for the disk or for whoever reads standard output.
constexpr milliseconds kWriterTick{50};
constexpr milliseconds kProgressTick{250};
// Readings waiting for the writer, beyond which the output is taken not to keep up
// (about eight minutes at 8000 reports per second, 128 MiB).
constexpr std::size_t kMostWaiting = 4'000'000;

class LogWriter {
 public:
  LogWriter(OutputSink& sink, NewFile* file, OutputSink& progressSink, bool progress,
            LineEnd lineEnd)
      : sink_(sink),
        file_(file),
        progressSink_(progressSink),
        progress_(progress),
        lineEnd_(lineEnd) {
    thread_ = std::thread([this] { Run(); });
  }
  ~LogWriter() { Finish(); }

  // Called by the reading loop; false once the writer has failed or cannot keep up.
  bool Push(const Reading& reading) {
    std::lock_guard lock(mutex_);
    if (failed_) return false;
    if (waiting_.size() >= kMostWaiting) {
      failed_ = true;
      error_ = "the output does not keep up with the instrument";
      return false;
    }
    waiting_.push_back(reading);
    return true;
  }

  // Writes what is waiting and ends the thread. Every reading handed over is written
  // unless the output failed.
  void Finish() {
    {
      std::lock_guard lock(mutex_);
      if (finishing_) return;
      finishing_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  bool Failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
  }
  std::string Error() const {
    std::lock_guard lock(mutex_);
    return error_;
  }
  std::uint64_t Written() const {
    std::lock_guard lock(mutex_);
    return written_;
  }

 private:
  void Run() {
    std::vector<Reading> batch;
    std::string text;
    LogLineFormatter formatter(lineEnd_);
    steady_clock::time_point lastProgress = steady_clock::now();
    for (;;) {
      bool last = false;
      {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, kWriterTick, [this] { return finishing_; });
        last = finishing_;
        batch.swap(waiting_);
      }
      text.clear();
      for (const Reading& reading : batch) formatter.Append(reading, text);
      bool ok = text.empty() || sink_.Write(text);
      if (ok && file_ != nullptr) ok = file_->SyncIfDue();
      {
        std::lock_guard lock(mutex_);
        if (ok) {
          written_ += batch.size();
        } else if (!failed_) {
          failed_ = true;
          error_ = "cannot write " + (file_ ? file_->Path() : std::string("to standard output")) +
                   ": " + sink_.ErrorText();
        }
        if (!batch.empty()) lastElapsed_ = batch.back().elapsed;
      }
      batch.clear();
      if (!ok) return;
      if (progress_ && (last || steady_clock::now() - lastProgress >= kProgressTick)) {
        lastProgress = steady_clock::now();
        ShowProgress(last);
      }
      if (last) return;
    }
  }

  void ShowProgress(bool last) {
    std::uint64_t written = 0;
    std::chrono::microseconds elapsed{0};
    {
      std::lock_guard lock(mutex_);
      written = written_;
      elapsed = lastElapsed_;
    }
    progressSink_.Write("\rlr51: " + std::to_string(written) + " readings, " +
                        std::to_string(elapsed.count() / 1'000'000) + " s" + (last ? "\n" : ""));
  }

  OutputSink& sink_;
  NewFile* file_;
  OutputSink& progressSink_;
  const bool progress_;
  const LineEnd lineEnd_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Reading> waiting_;
  bool finishing_ = false;
  bool failed_ = false;
  std::string error_;
  std::uint64_t written_ = 0;
  std::chrono::microseconds lastElapsed_{0};
  std::thread thread_;
};

}  // namespace

int RunLog(const CliCommand& command, CliContext& context) {
  DeviceTable table;
  if (const std::string problem = SelectInstrument(context, table, command.serial);
      !problem.empty()) {
    return Fail(context, problem);
  }
  // The file is made only once the instrument is there, so a run that cannot start
  // leaves nothing behind; an existing file is never touched.
  std::unique_ptr<NewFile> file;
  if (!command.outputPath.empty()) {
    std::string error;
    file = NewFile::Create(command.outputPath, error);
    if (!file) return Fail(context, error);
  }
  OutputSink& sink = file ? static_cast<OutputSink&>(*file) : context.out;
  if (!sink.Write(LogHeader(command.lineEnd))) {
    const std::string reason = sink.ErrorText();
    if (file) file->Remove();
    return Fail(context, "cannot write " + (file ? command.outputPath : "to standard output") +
                             ": " + reason);
  }

  RunOutcome outcome;
  std::string writeError;
  {
    LogWriter writer(sink, file.get(), context.err, context.progress, command.lineEnd);
    outcome = Acquire(table.entries[0].measurementHandle, command.limit, command.stage,
                      context.stop, [&writer](const Reading& r) { return writer.Push(r); });
    writer.Finish();
    if (writer.Failed()) writeError = writer.Error();
  }
  CloseDevices(table);

  if (file && !file->Close() && writeError.empty()) {
    writeError = "cannot write " + command.outputPath + ": " + file->ErrorText();
  }
  const RunReport report = DescribeRun(command, outcome, writeError);
  // A run that failed before its first reading leaves no file of a header alone.
  if (file && report.status != kExitOk && report.status != kExitInterrupted &&
      outcome.readings == 0) {
    file->Remove();
  }
  if (!report.message.empty()) return Fail(context, report.message, report.status);
  return report.status;
}

}  // namespace lr51::cli
