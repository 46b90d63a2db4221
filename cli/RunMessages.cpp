#include "cli/RunMessages.h"

#include "cli/CliContext.h"

namespace lr51::cli {
namespace {

std::string Readings(std::uint64_t n) {
  return std::to_string(n) + (n == 1 ? " reading" : " readings");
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

}  // namespace

RunReport DescribeRun(const CliCommand& command, const RunOutcome& outcome,
                      const std::string& writeError) {
  return DescribeRun(command, outcome, RunOutput{outcome.readings, true, false, writeError});
}

RunReport DescribeRun(const CliCommand& command, const RunOutcome& outcome,
                      const RunOutput& output) {
  const std::string kept = Held(command, outcome, output);
  const std::string after = " after " + Readings(outcome.readings) + kept;
  if (!output.error.empty()) return {kExitFailure, output.error + "; stopped" + after};
  switch (outcome.end) {
    case RunEnd::kLimit:
      break;
    case RunEnd::kStopped:
      // Ctrl-C is how a continuous run ends; a run with a limit was cut short.
      if (command.limit.kind == LimitKind::kContinuous) break;
      if (command.limit.kind == LimitKind::kSamples) {
        return {kExitInterrupted, "interrupted after " + Readings(outcome.readings) + " of " +
                                      std::to_string(command.limit.samples) + kept};
      }
      return {kExitInterrupted, "interrupted" + after};
    case RunEnd::kUnplugged:
      return {kExitFailure, "the instrument went away" + after};
    case RunEnd::kSilent:
      return {kExitFailure, "the instrument sent no reading for 1 s; stopped" + after};
    case RunEnd::kWrongLength:
      return {kExitFailure, "the instrument sent only reports of a wrong length (" +
                                std::to_string(outcome.readResult) +
                                " bytes instead of 7) for 1 s; stopped" + after};
    case RunEnd::kReadFailed:
      return {kExitFailure, "reading from the instrument failed (" +
                                std::to_string(outcome.readResult) + ")" + after};
    case RunEnd::kStageRefused:
      return {kExitFailure, "Error: Can not set amplification as actual value"};
    case RunEnd::kStageNotTaken:
      return {kExitFailure, "the instrument did not switch to stage " +
                                std::to_string(command.stage) + " within 1 s"};
    case RunEnd::kConsumerFailed:
      return {kExitFailure, "the run could not go on" + after};
  }
  if (outcome.wrongLength > 0) {
    return {kExitFailure, std::to_string(outcome.wrongLength) +
                              " reports of a wrong length were left out of " +
                              Readings(outcome.readings) + kept};
  }
  return {};
}

}  // namespace lr51::cli
