#include "python/binding/RunEnding.h"

#include "cli/shared/CliCommand.h"
#include "cli/shared/RunMessages.h"

namespace lr51::script {
namespace {

std::string Readings(std::uint64_t n) {
  return std::to_string(n) + (n == 1 ? " reading" : " readings");
}

ProblemKind KindOf(cli::EndReason reason) {
  switch (reason) {
    case cli::EndReason::kLimit:
    case cli::EndReason::kStopped:
      return ProblemKind::kNone;
    case cli::EndReason::kUnplugged:
      return ProblemKind::kGone;
    case cli::EndReason::kSilent:
      return ProblemKind::kSilent;
    case cli::EndReason::kStageRefused:
    case cli::EndReason::kStageNotTaken:
      return ProblemKind::kRefused;
    case cli::EndReason::kWrongLength:
    case cli::EndReason::kReadFailed:
    case cli::EndReason::kConsumerFailed:
      break;
  }
  return ProblemKind::kReadFailed;
}

}  // namespace

RunEnding EndingOf(const ReadingRun& run) {
  const cli::RunOutcome& outcome = run.Outcome();
  RunEnding ending;
  cli::CliCommand command;
  command.limit = run.Prepared().settings.limit;
  const cli::RunReport report = cli::DescribeRun(command, outcome, std::string());
  ending.notes = report.notes;
  ending.stopped = outcome.reason == cli::EndReason::kStopped;
  const std::string after = " after " + Readings(outcome.readings);
  if (run.FellBehind()) {
    ending.problem = {ProblemKind::kReadFailed,
                      "the script took its readings too slowly: more than " +
                          std::to_string(run.Backlog()) + " waited for it; stopped" + after};
  } else if (run.OutOfMemory()) {
    ending.problem = {ProblemKind::kNoMemory, "no memory for more readings; stopped" + after};
  } else if (run.Failed()) {
    ending.problem = {ProblemKind::kReadFailed, "the run could not go on" + after};
  } else if (!ending.stopped && report.status == cli::kExitFailure) {
    // A run of its limit with reports of a wrong length left out is a failure too.
    const ProblemKind kind = KindOf(outcome.reason);
    ending.problem = {kind == ProblemKind::kNone ? ProblemKind::kReadFailed : kind, report.message};
  }
  return ending;
}

}  // namespace lr51::script
