#include "cli/CliRun.h"

#include "cli/CliArgs.h"
#include "cli/CliHelp.h"
#include "cli/Commands.h"

namespace lr51::cli {

namespace {

int RunCommand(const std::vector<std::string>& args, CliContext& context) {
  const ParseOutcome parsed = ParseCommandLine(args);
  if (!parsed.command) return Fail(context, parsed.error, kExitUsage);
  const CliCommand& command = *parsed.command;
  if (command.kind == CommandKind::kTopHelp || command.help) {
    const std::string text =
        command.kind == CommandKind::kTopHelp ? TopHelp() : CommandHelp(command.kind);
    return context.out.Write(text) ? kExitOk : kExitFailure;
  }
  switch (command.kind) {
    case CommandKind::kVersion:
      return context.out.Write("lr51 " LR51_VERSION_TEXT "\n") ? kExitOk : kExitFailure;
    case CommandKind::kList:
      return RunList(command, context);
    case CommandKind::kInfo:
      return RunInfo(command, context);
    case CommandKind::kStage:
      return RunStage(command, context);
    case CommandKind::kLog:
      return RunLog(command, context);
    case CommandKind::kStats:
      return RunStats(command, context);
    case CommandKind::kConvert:
      return RunConvert(command, context);
    case CommandKind::kDark:
      return RunDark(command, context);
    case CommandKind::kPlot:
      return RunPlot(command, context);
    case CommandKind::kServe:
      return RunServe(command, context);
    case CommandKind::kTopHelp:
      break;
  }
  return kExitOk;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, CliContext& context) {
  const int status = RunCommand(args, context);
  return status == kExitInterrupted ? context.stopStatus() : status;
}

}  // namespace lr51::cli
