#include "cli/shared/RunMessages.h"

#include "devicelib/NumberText.h"

namespace lr51::cli {
namespace {

std::string Readings(std::uint64_t n) {
  return std::to_string(n) + (n == 1 ? " reading" : " readings");
}

std::string Seconds(std::chrono::microseconds duration) {
  return FixedText(static_cast<double>(duration.count()) / 1e6, 3) + " s";
}

// What the output holds of the run's readings, as the end of its message.
std::string Held(const CliCommand& command, const RunOutcome& outcome, const RunOutput& output) {
  const std::string& path = command.outputPath;
  if (path.empty()) {
    if (output.held >= outcome.readings) return "";
    return " (" + std::to_string(output.held) + " of them written)";
  }
  if (output.removed) return "";
  if (!output.certain) return " (" + path + " may not hold them all)";
  if (output.held >= outcome.readings) return " (kept in " + path + ")";
  return " (" + std::to_string(output.held) + " of them in " + path + ")";
}

// The notes of a run, however it ended: reports lost on their way, an instrument still
// away at its end, and the saturated readings.
std::vector<std::string> Notes(const RunOutcome& outcome) {
  std::vector<std::string> notes;
  if (outcome.dropped.value_or(0) > 0) {
    const std::uint64_t n = *outcome.dropped;
    notes.push_back(std::to_string(n) + (n == 1 ? " report was" : " reports were") +
                    " dropped on the way from the instrument during the run (the queue for "
                    "lr51 was full): the run does not hold every reading");
  }
  if (outcome.endedAway) {
    notes.push_back("the instrument was away at the end of the run, for its last " +
                    Seconds(outcome.awayAtEnd));
  }
  if (outcome.saturated > 0) {
    notes.push_back("saturated readings: " + std::to_string(outcome.saturated) + " of " +
                    std::to_string(outcome.readings) +
                    " at the top of the range (65535), where the light is too bright for the "
                    "stage; see the saturated column, or use a lower --stage or --auto-range");
  }
  return notes;
}

// The status and the message of how the run ended.
RunReport Ending(const CliCommand& command, const RunOutcome& outcome, const RunOutput& output) {
  const std::string kept = Held(command, outcome, output);
  const std::string after = " after " + Readings(outcome.readings) + kept;
  if (!output.error.empty()) return {kExitFailure, output.error + "; stopped" + after, {}};
  switch (outcome.reason) {
    case EndReason::kLimit:
      break;
    case EndReason::kStopped:
      // Ctrl-C is how a continuous run ends; a run with a limit was cut short.
      if (command.limit.kind == LimitKind::kContinuous) break;
      if (command.limit.kind == LimitKind::kSamples) {
        return {kExitInterrupted,
                "interrupted after " + Readings(outcome.readings) + " of " +
                    std::to_string(command.limit.samples) + kept,
                {}};
      }
      return {kExitInterrupted, "interrupted" + after, {}};
    case EndReason::kUnplugged:
      return {kExitFailure, "the instrument went away" + after, {}};
    case EndReason::kSilent:
      return {kExitFailure, "the instrument sent no reading for 1 s; stopped" + after, {}};
    case EndReason::kWrongLength:
      return {kExitFailure,
              "the instrument sent only reports of a wrong length (" +
                  std::to_string(outcome.readResult) + " bytes instead of 7) for 1 s; stopped" +
                  after,
              {}};
    case EndReason::kReadFailed:
      return {
          kExitFailure,
          "reading from the instrument failed (" + std::to_string(outcome.readResult) + ")" + after,
          {}};
    case EndReason::kStageRefused:
      return {kExitFailure,
              "Error: Can not set amplification as actual value" +
                  (outcome.readings > 0 ? after : std::string()),
              {}};
    case EndReason::kStageNotTaken:
      return {kExitFailure,
              "the instrument did not switch to stage " + std::to_string(outcome.stage) +
                  " within 1 s" + (outcome.readings > 0 ? after : std::string()),
              {}};
    case EndReason::kConsumerFailed:
      return {kExitFailure, "the run could not go on" + after, {}};
  }
  if (outcome.wrongLength > 0) {
    return {kExitFailure,
            std::to_string(outcome.wrongLength) + " reports of a wrong length were left out of " +
                Readings(outcome.readings) + kept,
            {}};
  }
  return {};
}

}  // namespace

RunReport DescribeRun(const CliCommand& command, const RunOutcome& outcome,
                      const RunOutput& output) {
  RunReport report = Ending(command, outcome, output);
  report.notes = Notes(outcome);
  // A run that lost readings on their way did not go as asked, whatever else it holds.
  // (lr51 serve tells its loss as it goes, lr51_dropped_reports_total; the note is its
  // last word, and it ends as a service is stopped.)
  if (outcome.dropped.value_or(0) > 0 && report.status != kExitInterrupted &&
      command.kind != CommandKind::kServe) {
    report.status = kExitFailure;
  }
  if (report.status == kExitOk && outcome.saturated > 0) report.status = kExitSaturated;
  return report;
}

RunReport DescribeRun(const CliCommand& command, const RunOutcome& outcome,
                      const std::string& writeError) {
  return DescribeRun(command, outcome, RunOutput{outcome.readings, true, false, writeError});
}

std::string GapText(std::chrono::microseconds gap) {
  return "the instrument was away for " + Seconds(gap);
}

int Tell(CliContext& context, const RunReport& report) {
  int status = report.status;
  if (!report.message.empty()) status = Fail(context, report.message, status);
  for (const std::string& note : report.notes) status = Fail(context, note, status);
  return status;
}

}  // namespace lr51::cli
