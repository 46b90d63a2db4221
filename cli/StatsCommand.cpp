#include "cli/Commands.h"
#include "cli/run/Acquisition.h"
#include "cli/shared/RunMessages.h"
#include "cli/shared/RunSetup.h"
#include "cli/shared/StatsDocument.h"
#include "shell/process/StopSignals.h"

namespace lr51::cli {

int RunStats(const CliCommand& command, CliContext& context) {
  DeviceTable table;
  RunSetup setup;
  if (const std::string problem = PrepareRun(command, context, table, setup); !problem.empty()) {
    return Fail(context, problem);
  }
  // From here on a stop request ends the run, and the figures of what was read are shown.
  const StopSignals::Answering answering;
  const std::uint32_t serial = table.entries[0].serialNumber;
  std::optional<StatsDark> dark;
  if (setup.dark) dark = StatsDarkOf(*setup.dark);
  const StatsDark* darkRows = dark ? &*dark : nullptr;
  StageStats stats;
  RunOutcome outcome;
  {
    RunInstrument instrument(context.hid, table);
    outcome = Acquire(
        instrument, setup.settings, context.stop,
        [&](const Reading& r) {
          AddReading(stats, r, darkRows);
          return true;
        },
        [&context](std::chrono::microseconds gap) { Fail(context, GapText(gap) + "; going on"); });
  }
  CloseDevices(table);
  // The figures of what was read are shown also when the run ended early; the status
  // says whether they cover the run asked for.
  const std::string text =
      command.json ? StatsJson(serial, stats, darkRows, command.reconnect ? &outcome.gaps : nullptr,
                               &outcome.dropped)
                   : stats.Csv(command.lineEnd, darkRows);
  std::string writeError;
  if (outcome.readings > 0 && !context.out.Write(text)) {
    writeError = "cannot write to standard output: " + context.out.ErrorText();
  }
  return Tell(context, DescribeRun(command, outcome, writeError));
}

}  // namespace lr51::cli
