#pragma once
// lr51 serve, in a library of its own (the only one of lr51 that links prometheus-cpp):
// the run of log --continuous with its readings' figures served to Prometheus.

#include "cli/shared/CliCommand.h"
#include "cli/shared/CliContext.h"

namespace lr51::cli {

int RunServe(const CliCommand& command, CliContext& context);

}  // namespace lr51::cli
