#pragma once
// The commands of lr51; each returns the program's exit status. RunServe is serve/'s
// (ServeCommand.h).

#include "cli/CliArgs.h"
#include "cli/serve/ServeCommand.h"
#include "cli/shared/CliContext.h"

namespace lr51::cli {

int RunList(const CliCommand& command, CliContext& context);
int RunInfo(const CliCommand& command, CliContext& context);
int RunStage(const CliCommand& command, CliContext& context);
int RunLog(const CliCommand& command, CliContext& context);
int RunStats(const CliCommand& command, CliContext& context);
int RunConvert(const CliCommand& command, CliContext& context);
int RunDark(const CliCommand& command, CliContext& context);
int RunPlot(const CliCommand& command, CliContext& context);

}  // namespace lr51::cli
