#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "cli/Commands.h"
#include "cli/dark/DarkRecord.h"
#include "cli/run/Acquisition.h"
#include "cli/shared/InstrumentSelect.h"
#include "cli/shared/RunMessages.h"
#include "cli/shared/StageStats.h"
#include "devicelib/NumberText.h"
#include "devicelib/ReadingStep.h"
#include "devicelib/ShownForms.h"
#include "shell/process/StopSignals.h"

namespace lr51::cli {
namespace {

constexpr int kPollSliceMs = 250;

enum class Answer { kGiven, kStopped, kNone };

// Waits for a line on standard input (Enter), answering Ctrl-C meanwhile.
Answer AwaitEnter(CliContext& context) {
  for (;;) {
    if (context.stop.load(std::memory_order_relaxed)) return Answer::kStopped;
    pollfd in{context.in, POLLIN, 0};
    const int ready = poll(&in, 1, kPollSliceMs);
    if (ready < 0 && errno != EINTR) return Answer::kNone;
    if (ready <= 0) continue;
    char c = 0;
    const ssize_t n = read(context.in, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Answer::kNone;
    if (c == '\n') return Answer::kGiven;
  }
}

// Asks for the sensor to be covered unless --yes says it is; the status to end with, or
// none to go on.
std::optional<int> AskForCover(const CliCommand& command, CliContext& context,
                               std::uint32_t serial) {
  if (command.yes) return std::nullopt;
  context.err.Write("lr51: cover the sensor of instrument " + SerialNumberText(serial) +
                    ", then press Enter (Ctrl-C to cancel)\n");
  switch (AwaitEnter(context)) {
    case Answer::kGiven:
      return std::nullopt;
    case Answer::kStopped:
      return Fail(context, "cancelled; nothing was measured", kExitInterrupted);
    case Answer::kNone:
      break;
  }
  return Fail(context,
              "no answer on standard input; cover the sensor and give --yes to measure "
              "without asking");
}

// How the runs of the stages went.
struct StageRuns {
  int status = kExitOk;
  std::string failure;          // what ended them early
  std::string saturatedStages;  // "1, 4": the stages that read 65535 with the sensor covered
};

// A run at each stage in turn, its figures kept in `record`, until one fails.
StageRuns MeasureStages(RunInstrument& instrument, const CliCommand& command, CliContext& context,
                        DarkRecord& record) {
  StageRuns runs;
  for (int stage = 0; stage < kStageCount; ++stage) {
    RunSettings settings;
    settings.limit = command.limit;
    settings.stage = stage;
    settings.settleAfterStage = true;
    RunningStats s;
    const RunOutcome outcome = Acquire(instrument, settings, context.stop, [&s](const Reading& r) {
      s.Add(r.value);
      if (r.value >= kSaturatedValue) ++s.saturated;
      return true;
    });
    CliCommand asked = command;
    asked.stage = stage;
    const RunReport report = DescribeRun(asked, outcome, std::string());
    if (outcome.reason != EndReason::kLimit || report.status == kExitFailure) {
      runs.status = report.status == kExitOk ? kExitFailure : report.status;
      runs.failure = "stage " + std::to_string(stage) + ": " + report.message;
      return runs;
    }
    if (s.saturated > 0) {
      runs.saturatedStages += (runs.saturatedStages.empty() ? "" : ", ") + std::to_string(stage);
    }
    record.stages[static_cast<std::size_t>(stage)] = {s.count, s.mean, s.StandardDeviation()};
  }
  return runs;
}

// What lr51 dark says of the record it stored at `path`.
std::string StoredText(const DarkRecord& record, const ConfigRecord& config, std::uint64_t samples,
                       const std::string& path) {
  std::string text = "dark readings of instrument " + SerialNumberText(record.serialNumber) + ", " +
                     std::to_string(samples) + " a stage:\n";
  for (int stage = 0; stage < kStageCount; ++stage) {
    const DarkStage& d = record.stages[static_cast<std::size_t>(stage)];
    text += "  stage " + std::to_string(stage) + " (" +
            StageText(config.stageCode[static_cast<std::size_t>(stage)]) +
            "): " + FixedText(d.mean, 3) +
            (d.stddev ? ", standard deviation " + FixedText(*d.stddev, 3) : std::string()) + "\n";
  }
  return text + "stored in " + path + "\n";
}

}  // namespace

// For each stage: switch, drop the settling reads, take the readings and keep their mean;
// then the instrument goes back to the stage it had, and the record is stored. A stage
// that saturates with the sensor covered is no dark reading: nothing is stored.
int RunDark(const CliCommand& command, CliContext& context) {
  DeviceTable table;
  if (const std::string problem = SelectWithConfig(context, table, command.serial);
      !problem.empty()) {
    return Fail(context, problem);
  }
  const std::uint32_t serial = table.entries[0].serialNumber;
  // The wait for Enter and the runs answer a stop request: the instrument gets its stage
  // back, and nothing is stored.
  std::optional<StopSignals::Answering> answering;
  answering.emplace();
  if (const auto status = AskForCover(command, context, serial)) return *status;

  RunInstrument instrument(context.hid, table);
  // The stage it has now, to go back to.
  const ReadingStep first = TakeReading(instrument.Measurement());
  if (first.outcome != ReadOutcome::kReading) {
    return Fail(context, "the instrument sent no reading (" + std::to_string(first.result) + ")");
  }
  const int before = AmplificationStage(first.code);

  DarkRecord record;
  record.serialNumber = serial;
  record.measured =
      std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
  StageRuns runs = MeasureStages(instrument, command, context, record);
  if (before >= 0 && before < kStageCount) {
    SetAmplification(instrument.Measurement(), before);
  }
  CloseDevices(table);
  answering.reset();
  // A request that came after the last run still cancels the record.
  if (runs.status == kExitOk && context.stop.load(std::memory_order_relaxed)) {
    runs.status = kExitInterrupted;
    runs.failure = "interrupted";
  }
  if (runs.status != kExitOk)
    return Fail(context, runs.failure + "; nothing was stored", runs.status);
  if (!runs.saturatedStages.empty()) {
    return Fail(context, "stage " + runs.saturatedStages +
                             " read 65535 (saturated) with the sensor covered: is it covered? "
                             "Nothing was stored");
  }

  std::string error;
  const std::string path = StoreDarkRecord(context.darkFolder, record, error);
  if (path.empty()) return Fail(context, error);
  context.out.Write(StoredText(record, table.config, command.limit.samples, path));
  return kExitOk;
}

}  // namespace lr51::cli
