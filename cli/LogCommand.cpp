#include <memory>
#include <string>

#include "cli/Acquisition.h"
#include "cli/Commands.h"
#include "cli/HandOverWriter.h"
#include "cli/InstrumentSelect.h"
#include "cli/LogLine.h"
#include "cli/OutputFile.h"
#include "cli/ProgressLine.h"
#include "cli/RunMessages.h"

namespace lr51::cli {
namespace {

// Into a file the reading loop writes each line itself, as its reading arrives: one system
// write of a microsecond or two and nothing kept back, so a crash loses at most the line
// being written; the sync to the disk happens on the file's own thread. A refused write or
// a failed sync ends the run, and the file holds every line that fitted.
RunOutcome LogToFile(const CliCommand& command, CliContext& context, const DeviceHandle& handle,
                     NewFile& file, ProgressLine& progress, RunOutput& output) {
  LogLineFormatter formatter(command.lineEnd);
  std::string line;
  const RunOutcome outcome =
      Acquire(handle, command.limit, command.stage, context.stop, [&](const Reading& reading) {
        line.clear();
        formatter.Append(reading, line);
        if (!file.Write(line)) return false;
        ++output.held;
        progress.Update(output.held, reading.elapsed);
        // Lines the disk failed to take may be lost: no use going on.
        return !file.SyncFailed();
      });
  if (outcome.readings > output.held || file.SyncFailed()) {
    output.error = "cannot write " + file.Path() + ": " + file.ErrorText();
  }
  return outcome;
}

// Standard output gets its lines from a writer thread: a slow reader of a pipe must never
// hold up the reading loop.
RunOutcome LogToStandardOutput(const CliCommand& command, CliContext& context,
                               const DeviceHandle& handle, ProgressLine& progress,
                               RunOutput& output) {
  HandOverWriter writer(context.out, command.lineEnd, progress);
  const RunOutcome outcome = Acquire(handle, command.limit, command.stage, context.stop,
                                     [&writer](const Reading& r) { return writer.Push(r); });
  writer.Finish();
  output.held = writer.Written();
  if (writer.Failed()) output.error = writer.ErrorText();
  return outcome;
}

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
  RunOutput output;
  {
    ProgressLine progress(context.err, context.progress);
    const DeviceHandle& handle = table.entries[0].measurementHandle;
    outcome = file ? LogToFile(command, context, handle, *file, progress, output)
                   : LogToStandardOutput(command, context, handle, progress, output);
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
  if (!report.message.empty()) return Fail(context, report.message, report.status);
  return report.status;
}

}  // namespace lr51::cli
