#include <memory>
#include <string>

#include "cli/Commands.h"
#include "cli/log/HandOverWriter.h"
#include "cli/log/IntervalRows.h"
#include "cli/log/LogLine.h"
#include "cli/log/ProgressLine.h"
#include "cli/run/Acquisition.h"
#include "cli/shared/OutputFile.h"
#include "cli/shared/RunMessages.h"
#include "cli/shared/RunSetup.h"
#include "shell/process/StopSignals.h"

namespace lr51::cli {
namespace {

// What a run of lr51 log needs on its way out.
struct LogRun {
  const CliCommand& command;
  CliContext& context;
  RunInstrument& instrument;
  const RunSettings& settings;
  const LogFormat& format;
  ProgressLine& progress;
  RunOutput& output;

  GapListener Gaps() const {
    return [this](std::chrono::microseconds gap) { progress.Say(GapText(gap) + "; going on"); };
  }
};

// Into a file the reading loop writes each line itself, as its reading arrives: one system
// write of a microsecond or two and nothing kept back, so a crash loses at most the line
// being written; the sync to the disk happens on the file's own thread. A refused write or
// a failed sync ends the run, and the file holds every line that fitted. Rows of intervals
// are written as each interval closes.
RunOutcome LogToFile(const LogRun& run, NewFile& file) {
  LogLineFormatter formatter(run.format);
  std::optional<IntervalRows> intervals;
  if (run.command.every) intervals.emplace(*run.command.every, run.format);
  std::string line;
  const auto write = [&](std::uint64_t held, std::chrono::microseconds elapsed) {
    if (line.empty()) return true;
    if (!file.Write(line)) return false;
    run.output.held = held;
    run.progress.Update(held, elapsed);
    // Lines the disk failed to take may be lost: no use going on.
    return !file.SyncFailed();
  };
  const RunOutcome outcome = Acquire(
      run.instrument, run.settings, run.context.stop,
      [&](const Reading& reading) {
        line.clear();
        if (intervals) {
          intervals->Add(reading, line);
          return write(intervals->ReadingsOut(), reading.elapsed);
        }
        formatter.Append(reading, line);
        return write(run.output.held + 1, reading.elapsed);
      },
      run.Gaps());
  // The rows of the interval still open, unless the file refused what came before them.
  if (intervals && outcome.reason != EndReason::kConsumerFailed) {
    line.clear();
    intervals->Finish(line);
    write(intervals->ReadingsOut(), std::chrono::microseconds{0});
  }
  if (outcome.readings > run.output.held || file.SyncFailed()) {
    run.output.error = "cannot write " + file.Path() + ": " + file.ErrorText();
  }
  return outcome;
}

// Standard output gets its lines from a writer thread: a slow reader of a pipe must never
// hold up the reading loop.
RunOutcome LogToStandardOutput(const LogRun& run) {
  HandOverWriter writer(run.context.out, run.format, run.progress);
  std::optional<IntervalRows> intervals;
  if (run.command.every) intervals.emplace(*run.command.every, run.format);
  std::string lines;
  std::uint64_t pushed = 0;
  const auto push = [&](std::chrono::microseconds elapsed) {
    if (lines.empty()) return true;
    const std::uint64_t out = intervals->ReadingsOut();
    const bool ok = writer.PushLines(lines, out - pushed, elapsed);
    pushed = out;
    lines.clear();
    return ok;
  };
  const RunOutcome outcome = Acquire(
      run.instrument, run.settings, run.context.stop,
      [&](const Reading& r) {
        if (!intervals) return writer.Push(r);
        intervals->Add(r, lines);
        return push(r.elapsed);
      },
      run.Gaps());
  if (intervals) {
    intervals->Finish(lines);
    push(std::chrono::microseconds{0});
  }
  writer.Finish();
  run.output.held = writer.Written();
  if (writer.Failed()) run.output.error = writer.ErrorText();
  return outcome;
}

}  // namespace

int RunLog(const CliCommand& command, CliContext& context) {
  DeviceTable table;
  RunSetup setup;
  if (const std::string problem = PrepareRun(command, context, table, setup); !problem.empty()) {
    return Fail(context, problem);
  }
  // From here on a stop request ends the run after a whole line, its file kept.
  const StopSignals::Answering answering;
  const LogFormat format = ReadingsFormat(command, setup);

  // The file is made only once the instrument is there, so a run that cannot start
  // leaves nothing behind; an existing file is never touched.
  std::unique_ptr<NewFile> file;
  if (!command.outputPath.empty()) {
    std::string error;
    file = NewFile::Create(command.outputPath, error);
    if (!file) return Fail(context, error);
  }
  OutputSink& sink = file ? static_cast<OutputSink&>(*file) : context.out;
  const std::string header = command.every ? IntervalRows::Header(format) : LogHeader(format);
  if (!sink.Write(header)) {
    const std::string reason = sink.ErrorText();
    if (file) file->Remove();
    return Fail(context, "cannot write " + (file ? command.outputPath : "to standard output") +
                             ": " + reason);
  }

  RunOutcome outcome;
  RunOutput output;
  {
    ProgressLine progress(context.err, context.progress);
    RunInstrument instrument(context.hid, table);
    const LogRun run{command, context, instrument, setup.settings, format, progress, output};
    outcome = file ? LogToFile(run, *file) : LogToStandardOutput(run);
    progress.Finish();
  }
  CloseDevices(table);

  if (file && !file->Close()) {
    output.certain = false;
    if (output.error.empty()) {
      output.error = "cannot write " + command.outputPath + ": " + file->ErrorText();
    }
  }
  if (file && file->SyncFailed()) output.certain = false;
  RunReport report = DescribeRun(command, outcome, output);
  // A run that failed before its first reading leaves no file of a header alone, and its
  // message says nothing of it.
  if (file && report.status == kExitFailure && outcome.readings == 0) {
    file->Remove();
    output.removed = true;
    report = DescribeRun(command, outcome, output);
  }
  return Tell(context, report);
}

}  // namespace lr51::cli
